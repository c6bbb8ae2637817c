// Layout, painting and the modal event loop of the message dialog.
#include "host/window/x11_message_box.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/window/x11_image.h"
#include "platform/runtime/color.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using platform::Bitmap;
using platform::Rgb;

// Shows a modal message with a single OK button, drawn entirely by the host. The text is split
// into lines and measured, the sizes follow from that, and the whole dialog is painted once into a
// bitmap and converted to a server image. A window is then created, centred over the owner, and a
// nested event loop copies the image on each exposure until the user answers, the deadline passes
// or the window is destroyed. Events for other windows go to the callback meanwhile, and the
// answer is the same however the loop ends.
constexpr int32_t kPadding = 12;
constexpr int32_t kIconSize = 32;
constexpr int32_t kButtonWidth = 75;
constexpr int32_t kButtonHeight = 23;
constexpr int32_t kMinimumWidth = 160;
constexpr int32_t kMaximumWidth = 2048;
constexpr int32_t kExclamationIcon = 0x30;
constexpr int32_t kIconMask = 0x70;

const Rgb kFace = platform::resolveColor(platform::kSystemButtonFace);
const Rgb kText = platform::resolveColor(platform::kSystemButtonText);
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kShadow{0x80, 0x80, 0x80};
constexpr Rgb kDarkShadow{0x40, 0x40, 0x40};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kYellow{0xFF, 0xFF, 0x00};

platform::Font messageFont() {
  platform::Font font;
  font.weight = 400;
  return font;
}

// Splits at line feeds and drops one carriage return before each, so "a\r\nb" gives "a" and "b".
// Empty text gives one empty line, and a trailing line feed adds one. The views point into `text`,
// which must outlive them.
std::vector<std::u16string_view> splitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  // The index runs one past the end so that the last line, which has no line feed after it, is
  // added too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      std::u16string_view line = text.substr(start, i - start);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      lines.push_back(line);
      start = i + 1;
    }
  }
  return lines;
}

// Clips to the image first, so callers may pass rectangles that reach beyond it.
void fill(Bitmap& image, const PixelRect& rect, Rgb color) {
  const PixelRect area = rect.intersection({0, 0, image.width(), image.height()});
  for (int32_t y = area.top; y < area.bottom(); ++y)
    for (int32_t x = area.left; x < area.right(); ++x) image.setPixel(x, y, color);
}

// A yellow warning triangle with a black edge and exclamation mark.
void paintExclamation(Bitmap& image, int32_t left, int32_t top) {
  // Fills the pixels whose centres lie inside a triangle widening by half a pixel per side and
  // row; `inset` shrinks it on all sides. At inset 0, row 30 has its centre at 30.5 and a half
  // width of 14.75, which covers columns 1 to 30. At inset 1.5 that row is skipped, leaving the
  // black bottom edge.
  const auto triangle = [&](double inset, Rgb color) {
    for (int32_t y = 0; y < kIconSize; ++y) {
      const double rowY = y + 0.5;
      if (rowY < 1 + inset * 2 || rowY > kIconSize - 1 - inset) continue;
      const double halfWidth = (rowY - 1) * 0.5 - inset;
      for (int32_t x = 0; x < kIconSize; ++x)
        if (std::abs(x + 0.5 - kIconSize / 2.0) <= halfWidth) fill(image, {left + x, top + y, 1, 1}, color);
    }
  };
  // The order matters: the smaller yellow triangle leaves a rim of the black one, and the mark
  // goes on top.
  triangle(0, kBlack);
  triangle(1.5, kYellow);
  fill(image, {left + 14, top + 10, 4, 12}, kBlack);
  fill(image, {left + 14, top + 24, 4, 3}, kBlack);
}

// Each fill covers all but an edge of the one before, which leaves the raised border: black
// outside, white at the top and left, two shades of grey at the bottom and right. A 75 by 23
// button keeps a face of 70 by 18.
void paintButton(Bitmap& image, const PixelRect& button) {
  fill(image, button, kBlack);
  const PixelRect inner{button.left + 1, button.top + 1, button.width - 2, button.height - 2};
  fill(image, inner, kDarkShadow);
  fill(image, {inner.left, inner.top, inner.width - 1, inner.height - 1}, kWhite);
  fill(image, {inner.left + 1, inner.top + 1, inner.width - 2, inner.height - 2}, kShadow);
  fill(image, {inner.left + 1, inner.top + 1, inner.width - 3, inner.height - 3}, kFace);
}

// Code units above 0xFF become '?', so a surrogate pair turns into two of them.
std::string latin1(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

// Rectangles in the dialog's own pixels, used both for painting and for testing whether a click
// hits the button.
struct Layout {
  int32_t width, height;
  PixelRect icon, text, button;
  bool showIcon;
};

}  // namespace

X11MessageBox::X11MessageBox(const X11Display& display, TextPainter& text,
                             std::function<void(const XEvent&)> otherEvents,
                             std::optional<std::chrono::milliseconds> answerAfter)
    : display_(display), text_(text), otherEvents_(std::move(otherEvents)), answerAfter_(answerAfter) {}

// Blocks until the dialog is done. It handles events itself, so the callback can run while the
// caller is still waiting here.
int32_t X11MessageBox::show(std::u16string_view text, int32_t style, std::u16string_view caption) {
  // Fixed once at the start, so handling other events does not extend the time allowed.
  const auto deadline = answerAfter_ ? std::optional(std::chrono::steady_clock::now() + *answerAfter_) : std::nullopt;
  const platform::Font font = messageFont();
  const auto lines = splitLines(text);
  const int32_t lineHeight = text_.lineHeight(font);
  int32_t textWidth = 0;
  for (const auto line : lines) textWidth = std::max(textWidth, text_.textWidth(line, font));

  Layout layout{};
  // Only the icon bits count: style 0x31 gives 0x30 and shows the triangle, while 0x40 shows no
  // icon and reserves no room for one.
  layout.showIcon = (style & kIconMask) == kExclamationIcon;
  const int32_t textHeight = lineHeight * static_cast<int32_t>(lines.size());
  const int32_t contentHeight = std::max(layout.showIcon ? kIconSize : 0, textHeight);
  const int32_t textLeft = kPadding + (layout.showIcon ? kIconSize + kPadding : 0);
  // With the icon, text 100 pixels wide starts at 56 and needs 56 + 100 + 12 = 168. Without it,
  // 124 is raised to the minimum of 160.
  layout.width =
      std::clamp(std::max(textLeft + textWidth + kPadding, kButtonWidth + 2 * kPadding), kMinimumWidth, kMaximumWidth);
  layout.height = kPadding + contentHeight + kPadding + kButtonHeight + kPadding;
  layout.icon = {kPadding, kPadding + (contentHeight - kIconSize) / 2, kIconSize, kIconSize};
  layout.text = {textLeft, kPadding + (contentHeight - textHeight) / 2, layout.width - textLeft - kPadding, textHeight};
  layout.button = {(layout.width - kButtonWidth) / 2, kPadding + contentHeight + kPadding, kButtonWidth, kButtonHeight};

  Bitmap picture(layout.width, layout.height, kFace);
  if (layout.showIcon) paintExclamation(picture, layout.icon.left, layout.icon.top);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PixelRect line{layout.text.left, layout.text.top + lineHeight * static_cast<int32_t>(i), layout.text.width,
                         lineHeight};
    text_.drawText(picture, line, layout.text, lines[i], font, kText, platform::Alignment::Left);
  }
  paintButton(picture, layout.button);
  text_.drawText(picture,
                 {layout.button.left, layout.button.top + (kButtonHeight - lineHeight) / 2, kButtonWidth, lineHeight},
                 layout.button, u"OK", font, kText, platform::Alignment::Centre);
  X11Image image(display_, layout.width, layout.height);
  image.copy(picture, {0, 0, layout.width, layout.height}, 0, 0);

  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  // Centred over the owner, wherever the window manager put it.
  const Window over = owner_ != 0 ? owner_ : RootWindow(display, screen);
  int ownerX = 0, ownerY = 0;
  Window root = 0, child = 0;
  unsigned ownerWidth = 0, ownerHeight = 0, border = 0, depth = 0;
  XGetGeometry(display, over, &root, &ownerX, &ownerY, &ownerWidth, &ownerHeight, &border, &depth);
  // XGetGeometry gives a position relative to the parent, which may be a window manager's frame,
  // so it is replaced here by root coordinates. The size is kept.
  XTranslateCoordinates(display, over, RootWindow(display, screen), 0, 0, &ownerX, &ownerY, &child);
  const int x = ownerX + (static_cast<int>(ownerWidth) - layout.width) / 2;
  const int y = ownerY + (static_cast<int>(ownerHeight) - layout.height) / 2;

  XSetWindowAttributes attributes{};
  attributes.colormap = display_.colormap();
  // The visual may differ from the root window's. Then the colour map and border pixel must be
  // given explicitly, as inheriting them makes the server refuse the window.
  attributes.border_pixel = 0;
  // With no background the server does not clear exposed areas first, which avoids a flash before
  // the image arrives.
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  const Window dialog =
      XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(layout.width),
                    static_cast<unsigned>(layout.height), 0, display_.depth(), InputOutput, display_.visual(),
                    CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  const std::string title = platform::toUtf8(caption);
  const std::string plainTitle = latin1(caption);
  // The title is set twice: as Latin-1 for window managers that read only the older property, and
  // as UTF-8 for the others.
  XStoreName(display, dialog, plainTitle.c_str());
  XChangeProperty(display, dialog, display_.atom("_NET_WM_NAME"), display_.atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  if (owner_ != 0) XSetTransientForHint(display, dialog, owner_);
  const Atom dialogType = display_.atom("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(display, dialog, display_.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialogType), 1);
  // Set before mapping, because a window manager reads the initial state from this property when
  // the window is mapped.
  const Atom modal = display_.atom("_NET_WM_STATE_MODAL");
  XChangeProperty(display, dialog, display_.atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&modal), 1);
  // Makes the window manager ask through a ClientMessage when the user closes the dialog, instead
  // of cutting off the connection.
  Atom closeRequest = display_.atom("WM_DELETE_WINDOW");
  XSetWMProtocols(display, dialog, &closeRequest, 1);
  XSizeHints size{};
  size.flags = PPosition | PMinSize | PMaxSize;
  size.x = x;
  size.y = y;
  // Equal minimum and maximum sizes keep the dialog from being resized, which the fixed picture
  // relies on.
  size.min_width = size.max_width = layout.width;
  size.min_height = size.max_height = layout.height;
  XSetWMNormalHints(display, dialog, &size);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display, dialog, &hints);
  const GC gc = XCreateGC(display, dialog, 0, nullptr);
  XMapRaised(display, dialog);

  bool open = true, buttonHeld = false, destroyed = false;
  while (open) {
    // False means that the deadline passed or the wait failed; either ends the dialog like an
    // answer.
    if (!display_.waitForEvent(deadline)) break;
    XEvent event;
    XNextEvent(display, &event);
    // The queue is shared by every window on the connection, so the owner's events arrive here too
    // and are handed on, or dropped when there is no callback.
    if (event.xany.window != dialog) {
      if (otherEvents_) otherEvents_(event);
      continue;
    }
    switch (event.type) {
      case MapNotify:
        // The server rejects focus on a window that is not viewable, so this waits until the
        // dialog is mapped.
        XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
        break;
      case Expose:
        image.put(dialog, gc, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) open = false;
        break;
      }
      case ButtonPress:
        // Remembers whether the press began on the button. A click counts only if the release
        // lands there too, so dragging off the button cancels it.
        buttonHeld = event.xbutton.button == Button1 && layout.button.contains(event.xbutton.x, event.xbutton.y);
        break;
      case ButtonRelease:
        if (buttonHeld && layout.button.contains(event.xbutton.x, event.xbutton.y)) open = false;
        buttonHeld = false;
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == closeRequest) open = false;
        break;
      case DestroyNotify:
        open = false;
        destroyed = true;
        break;
      default:
        break;
    }
  }
  XFreeGC(display, gc);
  // After DestroyNotify the identifier is no longer valid, and destroying it again would be an X
  // error.
  if (!destroyed) XDestroyWindow(display, dialog);
  // Sends the destroy request now, so the dialog disappears even if the caller makes no X call for
  // a while.
  XFlush(display);
  return platform::kMessageBoxOk;
}

}  // namespace tessil::host
