// Members of a label array and the error for an index it does not hold.
#include "platform/elements/label_array.h"

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

// Names each label after the array and its index, as in "Name(0)", adds and drops labels only at
// the end so the remaining ones keep their indices, and range-checks lookups by index.
LabelArray::LabelArray(std::string name, int16_t count) : name_(std::move(name)) {
  for (int16_t i = 0; i < count; ++i) labels_.push_back(std::make_unique<Label>(name_ + "(" + std::to_string(i) + ")"));
}

void LabelArray::setCount(int16_t count) {
  // Shrinking stops at member 0, the model for later growth: a count of 0 or -3 becomes 1.
  if (count < 1) count = 1;
  while (this->count() > count) labels_.pop_back();
  while (this->count() < count) {
    const Label& model = *labels_.front();
    auto label = std::make_unique<Label>(name_ + "(" + std::to_string(this->count()) + ")");
    label->setLeft(model.left());
    label->setTop(model.top());
    label->setWidth(model.width());
    label->setHeight(model.height());
    label->setCaption(model.caption());
    label->setForeColor(model.foreColor());
    label->setBackColor(model.backColor());
    label->setFont(model.font());
    label->setAlignment(static_cast<int16_t>(model.alignment()));
    labels_.push_back(std::move(label));
  }
}

// Shares the const overload's range check; casting const away is sound because this object was
// reached as non-const.
Label& LabelArray::item(int16_t index) { return const_cast<Label&>(static_cast<const LabelArray&>(*this).item(index)); }

const Label& LabelArray::item(int16_t index) const {
  if (index < 0 || index >= count())
    raiseError(ErrorNumber::ControlArrayElementMissing,
               "Control array element '" + std::to_string(index) + "' doesn't exist");
  return *labels_[static_cast<std::size_t>(index)];
}

}  // namespace tessil::platform
