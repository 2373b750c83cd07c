// startup_probe SETTLE_MS COMMAND [ARGS...]
//
// Starts COMMAND and reports how long it took until its first top-level window
// was mapped on the X server, and the memory of its whole process tree
// (resident and proportional set size, summed over the processes) twice: at
// the moment the window appeared, and the peak until SETTLE_MS after that.
// Then asks the program to stop with SIGTERM (SIGKILL after five seconds).
// Nothing is sampled before the window appears: reading a process's memory
// map takes the lock its own mappings need, which would slow the very start
// being timed (and slow a longer start more). Up to the window, a start only
// grows, so the figure at that moment is its peak. Prints one line:
//   shown_ms=... shown_rss_kb=... shown_pss_kb=... peak_rss_kb=... peak_pss_kb=...
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process and all its descendants, from the parent links in /proc.
std::set<pid_t> ProcessTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // The command name may hold blanks and parentheses: the fields after it
      // start behind the last ')'.
      std::istringstream rest(line.substr(line.rfind(')') + 2));
      char state;
      pid_t parent;
      if (rest >> state >> parent) children.emplace(parent, pid);
    }
    closedir(proc);
  }
  std::set<pid_t> tree = {root};
  std::vector<pid_t> open = {root};
  while (!open.empty()) {
    const pid_t pid = open.back();
    open.pop_back();
    auto [first, last] = children.equal_range(pid);
    for (auto it = first; it != last; ++it) {
      if (tree.insert(it->second).second) open.push_back(it->second);
    }
  }
  return tree;
}

long ReadKb(pid_t pid, const char* file, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string name;
  long value = 0;
  while (in >> name) {
    if (name == field) {
      in >> value;
      return value;
    }
  }
  return 0;
}

struct Memory {
  long rssKb = 0;
  long pssKb = 0;
};

Memory TreeMemory(pid_t root) {
  Memory sum;
  for (pid_t pid : ProcessTree(root)) {
    sum.rssKb += ReadKb(pid, "status", "VmRSS:");
    sum.pssKb += ReadKb(pid, "smaps_rollup", "Pss:");
  }
  return sum;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SETTLE_MS COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const int settleMs = std::atoi(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "startup_probe: cannot open the display\n");
    return 2;
  }
  // Every top-level window that gets mapped is reported to the root window.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }

  double shownMs = -1;
  Memory peak;
  Memory shown;
  constexpr double kGiveUpMs = 60000;
  bool exited = false;
  while (!exited) {
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 10);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && shownMs < 0 && !event.xmap.override_redirect) {
        shownMs = MillisecondsSince(start);
        // Before the program goes on to whatever it does after its first frame.
        shown = TreeMemory(child);
        peak = shown;
      }
    }
    if (shownMs >= 0) {
      const Memory now = TreeMemory(child);
      peak.rssKb = std::max(peak.rssKb, now.rssKb);
      peak.pssKb = std::max(peak.pssKb, now.pssKb);
    }

    const double elapsed = MillisecondsSince(start);
    if ((shownMs >= 0 && elapsed > shownMs + settleMs) || elapsed > kGiveUpMs) break;
    exited = waitpid(child, nullptr, WNOHANG) == child;
  }

  if (!exited) {
    kill(child, SIGTERM);
    for (int i = 0; i < 500 && waitpid(child, nullptr, WNOHANG) != child; ++i) usleep(10000);
    for (pid_t pid : ProcessTree(child)) kill(pid, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  XCloseDisplay(display);
  if (shownMs < 0) {
    std::fprintf(stderr, "startup_probe: no window appeared\n");
    return 1;
  }
  std::printf("shown_ms=%.1f shown_rss_kb=%ld shown_pss_kb=%ld peak_rss_kb=%ld peak_pss_kb=%ld\n",
              shownMs, shown.rssKb, shown.pssKb, peak.rssKb, peak.pssKb);
  return 0;
}
