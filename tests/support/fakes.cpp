#include "support/fakes.h"

namespace vormaline::fakes {

LocalTime FakeClock::Now() {
  ++reads;
  return now;
}

void FakeTextClipboard::PutText(std::string_view gbk) { texts.emplace_back(gbk); }

void FakeLinks::Open(const std::string& address) { opened.push_back(address); }

void FakeMessages::Warn(std::string_view titleGbk, std::string_view textGbk) {
  warnings.push_back(std::string(titleGbk) + "\n" + std::string(textGbk));
}

std::string FakeWindow::Text(Box box) const { return texts[std::size_t(IndexOf(box))]; }

void FakeWindow::SetText(Box box, std::string_view gbk) {
  texts[std::size_t(IndexOf(box))] = gbk;
  calls.push_back("text " + std::to_string(NumberOf(box)));
}

void FakeWindow::Append(Box box, std::string_view gbk) {
  calls.push_back("append " + std::to_string(NumberOf(box)));
  if (MultiLine(box)) texts[std::size_t(IndexOf(box))].append(gbk);
}

void FakeWindow::SetShown(Button button, bool show) {
  shown[std::size_t(IndexOf(button))] = show;
  calls.push_back((show ? "show " : "hide ") + std::to_string(NumberOf(button)));
}

void FakeWindow::Close() {
  ++closes;
  calls.push_back("close");
}

}  // namespace vormaline::fakes
