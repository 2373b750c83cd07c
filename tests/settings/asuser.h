#pragma once

// Runs a piece of a test under an ordinary user's identity. Root passes every
// permission check, so what depends on permissions is proven in a child
// process that has given up root for the unprivileged user that
// scripts/deps.sh test creates (or "nobody" where that user is missing).

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace vormaline::testing {

inline constexpr const char* kTestUser = "vormaline-test";

struct TestUser {
  uid_t uid;
  gid_t gid;
};

// The unprivileged user, when this process is root and can become it.
inline std::optional<TestUser> UnprivilegedUser() {
  if (::geteuid() != 0) return std::nullopt;
  for (const char* name : {kTestUser, "nobody"}) {
    if (const struct passwd* pw = ::getpwnam(name)) return TestUser{pw->pw_uid, pw->pw_gid};
  }
  return std::nullopt;
}

// Runs `body` in a child process as `user`; its result becomes the child's
// exit code, which is returned (-1 when the child could not drop root or died).
inline int RunAs(const TestUser& user, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 ||
        ::geteuid() == 0) {
      ::_exit(255);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// Hands a folder to `user`, so that it may create files there.
inline void GiveFolderTo(const std::filesystem::path& dir, const TestUser& user) {
  [[maybe_unused]] const int ignored = ::chown(dir.c_str(), user.uid, user.gid);
  ::chmod(dir.c_str(), 0755);
}

}  // namespace vormaline::testing
