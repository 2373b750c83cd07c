#pragma once

#include <string>
#include <string_view>

#include "ui/controls.h"

namespace vormaline {

// The window as the commands, the state moves and the start and close policy
// see it: controls by id, texts as GBK bytes with CR LF line breaks. Each front
// end implements it over its own controls; the tests over a plain fake.
class Window {
 public:
  virtual ~Window() = default;

  // The box's whole current text.
  virtual std::string Text(Box box) const = 0;
  // Replaces the box's text and clears its undo history; the caret and the
  // view go to the start.
  virtual void SetText(Box box, std::string_view gbk) = 0;
  // Adds to the end of a multi-line box (a roster or the output), in one step
  // that cannot be undone; the caret stays behind it with the end in view.
  // Nothing appends to a single-line box, which is left as it is.
  virtual void Append(Box box, std::string_view gbk) = 0;
  virtual void SetShown(Button button, bool shown) = 0;
  // The same path as the close box and Esc.
  virtual void Close() = 0;
};

}  // namespace vormaline
