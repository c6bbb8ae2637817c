// Stopping a running query from another thread.
#include "platform/recordsets/query_cancel.h"

#include <utility>

namespace tessil::platform {

void QueryCancel::cancel() {
  cancelled_.store(true);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (interrupt_) interrupt_();
}

QueryCancel::Interruption::Interruption(QueryCancel& cancel, std::function<void()> interrupt) : cancel_(cancel) {
  const std::lock_guard<std::mutex> lock(cancel_.mutex_);
  cancel_.interrupt_ = std::move(interrupt);
  // A cancel that came before the statement started has nothing to interrupt yet.
  if (cancel_.cancelled_.load()) cancel_.interrupt_();
}

QueryCancel::Interruption::~Interruption() {
  const std::lock_guard<std::mutex> lock(cancel_.mutex_);
  cancel_.interrupt_ = nullptr;
}

}  // namespace tessil::platform
