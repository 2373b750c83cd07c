#pragma once

#include <QObject>

class QSocketNotifier;

namespace vormaline {

// Turns SIGTERM, SIGHUP and SIGINT into the signal `received` on the event
// loop, so that a run asked to stop ends like a close. The system's signal
// handler only writes a byte into a pipe; the event loop reads it. One watcher
// at a time; the signals get their default handling back when it goes.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  // False when the pipe could not be made or another watcher exists: the
  // signals then keep their default handling, which ends the process.
  bool watching() const { return notifier_ != nullptr; }

 signals:
  void received(int signal);

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vormaline
