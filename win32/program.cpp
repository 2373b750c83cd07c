#include "win32/program.h"

#include <string>

#include "ui/commands.h"

namespace vormaline::win32 {
namespace {

// When the session ends the program must not wait for anyone: a failed save
// goes to stderr, no box shows.
class EndingSession : public SessionInteraction {
 public:
  bool Allow() override { return false; }
  void Release() override {}
};

}  // namespace

Program::Program(HINSTANCE instance, Services& services, PictureServices& pictures,
                 SettingsPlace place, WebPanelFactory* panels)
    : instance_(instance),
      services_(services),
      pictures_(pictures),
      panels_(panels),
      place_(std::move(place)),
      settings_(place_.file) {}

Program::~Program() = default;

bool Program::Start() {
  window_ = MainWindow::Create(instance_);
  if (!window_) return false;
  // Looked at once the hidden window is made: the control's library loads
  // meanwhile. Without it nothing is shown, opened or written.
  if (panels_ && !panels_->Available()) {
    window_.reset();
    services_.messages.Warn(StartFailureTitle(), StartFailureText());
    return false;
  }
  life_ = std::make_unique<Lifecycle>(*window_, settings_, services_);
  window_->OnClick([this](Button button) { RunCommand(button, *window_, settings_, services_); });
  pictureCommands_ = std::make_unique<PictureCommands>(*window_, services_, pictures_);
  window_->OnPictureEntry([this](PictureEntry entry) { pictureCommands_->Run(entry); });
  window_->OnClosing([this] { life_->SaveOnce(); });
  window_->OnSessionEnd([this] {
    EndingSession session;
    life_->SaveForSession(session);
  });
  life_->RunStartupHandler([this] { PrepareSettingsPlace(place_); });
  window_->ShowForTyping();
  // ShowForTyping painted the first frame; the control, slow to load, comes
  // after it.
  if (panels_) window_->Later([this] { AttachPanel(); });
  return true;
}

// A panel that cannot be made leaves the run as it is.
void Program::AttachPanel() {
  if (!window_->Handle() || window_->Panel()) return;
  // The control keeps no sandbox of its own to lose: the panel goes online.
  if (!window_->AttachPanel(*panels_, WindowPanelSettings(true))) {
    RecordPanelFailure(LogFile(), panels_->Failure());
  }
}

std::filesystem::path Program::LogFile() const {
  return place_.file.parent_path() / L"vormaline.log";
}

int Program::Run() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Deliver(window_.get(), message);
  return static_cast<int>(message.wParam);
}

void Deliver(MainWindow* window, const MSG& message) {
  if (window && window->PreTranslate(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

std::filesystem::path ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  return std::filesystem::path(name).parent_path();
}

}  // namespace vormaline::win32
