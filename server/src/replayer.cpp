/*
 * Runs replayer programs as child processes and turns what they print into build ids or reports.
 * Both public functions go through spawn, which forks with pipes on stdin and stdout, and then
 * talk, which feeds the input, collects the output and reaps the child. Failures to start are
 * thrown by spawn; findReplayers lets them out, while runReplayer puts them in the report's
 * failure text.
 */
#include "replayer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace rank {

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int in = -1, out = -1;  // its stdin (we write) and stdout (we read)
};

void setLimit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  setrlimit(resource, &limit);
}

// Starts the program with these arguments and limits. Only async-signal-safe
// calls between fork and exec: the server has threads.
Child spawn(const std::string& path, const std::vector<std::string>& args,
            const ReplayBounds* bounds) {
  // Close-on-exec keeps these ends out of programs started by other threads, where a stray write
  // end would hide end of file. The dup2 copies made in the child do not carry the flag, so they
  // survive exec.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error(std::strerror(errno));
  }
  // Built before the fork because allocating in the child could wait on a heap lock that another
  // thread held. The pointers borrow from path and args, which outlive the exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Whole seconds, rounded up with one to spare: 2.5 becomes 4.
  const rlim_t cpu = bounds ? static_cast<rlim_t>(std::ceil(bounds->seconds)) + 1 : 0;
  const pid_t pid = fork();
  if (pid == 0) {
    // The server blocks its stop signals and ignores SIGPIPE; the replayer
    // starts with the defaults.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    if (bounds) {
      setLimit(RLIMIT_CPU, cpu);
      if (bounds->memoryBytes > 0) setLimit(RLIMIT_AS, bounds->memoryBytes);
      setLimit(RLIMIT_CORE, 0);
      setLimit(RLIMIT_FSIZE, 0);  // it writes no files
    }
    execv(path.c_str(), argv.data());
    // A failed exec shows up to the parent as exit status 127, not as an exception.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    throw std::runtime_error(std::strerror(errno));
  }
  // Without this, writing a record larger than the pipe's space would block talk past its
  // deadline.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  return Child{pid, in[1], out[0]};
}

struct Exchange {
  std::string output;
  bool timedOut = false;
  int status = 0;
};

// Writes `input` to the child, reads what it prints until it closes its
// output, and reaps it; past `deadline` it is killed.
Exchange talk(Child c, const std::string& input, Clock::time_point deadline,
              const std::atomic<bool>* cancel = nullptr) {
  Exchange x;
  std::size_t written = 0;
  // With nothing to send, closing at once gives the child end of file on its stdin.
  if (input.empty()) {
    close(c.in);
    c.in = -1;
  }
  char buffer[4096];
  while (c.out >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Cancelling takes the same path as the deadline: timedOut is set and the child is killed
    // below.
    if (left <= 0 || (cancel && cancel->load())) {
      x.timedOut = true;
      break;
    }
    // Waits at most 100 ms, so a cancel is noticed soon even when the child is silent; with 40 ms
    // left it waits 40.
    pollfd fds[2] = {{c.out, POLLIN, 0}, {c.in, POLLOUT, 0}};
    const int ready =
        poll(fds, c.in >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 100)));
    if (ready < 0 && errno != EINTR) break;
    if (c.in >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(c.in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A write error such as EPIPE counts as all written: stdin is closed, but the output is
      // still read.
      if (n < 0 && errno != EAGAIN) written = input.size();  // it stopped reading
      if (written == input.size()) {
        close(c.in);
        c.in = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      const ssize_t n = read(c.out, buffer, sizeof buffer);
      // Past 64 KiB the output is still read but dropped, so the child does not block on a full
      // pipe.
      if (n > 0 && x.output.size() < 64 * 1024)
        x.output.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN)) {
        close(c.out);
        c.out = -1;
      }
    }
  }
  if (c.in >= 0) close(c.in);
  if (c.out >= 0) close(c.out);
  // The kill must come before waitpid, which would otherwise wait for the child to end by itself.
  if (x.timedOut) kill(c.pid, SIGKILL);
  while (waitpid(c.pid, &x.status, 0) < 0 && errno == EINTR) {
  }
  return x;
}

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

}  // namespace

std::vector<Replayer> findReplayers(const std::vector<std::string>& paths) {
  std::vector<Replayer> found;
  for (const std::string& path : paths) {
    const Exchange x =
        talk(spawn(path, {"--build-id"}, nullptr), "", Clock::now() + std::chrono::seconds(10));
    const std::string id = firstLine(x.output);
    const bool hex =
        id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    // One bad replayer throws away the whole list, so a returned list has an entry for each path,
    // in order.
    if (x.timedOut || !WIFEXITED(x.status) || WEXITSTATUS(x.status) != 0 || !hex)
      throw std::runtime_error("the replayer " + path + " did not tell its core build id");
    found.push_back(Replayer{path, id});
  }
  return found;
}

ReplayReport runReplayer(const Replayer& replayer, const std::string& record,
                         const ReplayBounds& bounds, const std::atomic<bool>* cancel) {
  ReplayReport report;
  // This limits wall time, which also covers a child that sleeps and uses no CPU; the grace comes
  // on top of the seconds passed to the program.
  const auto deadline =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounds.seconds)) +
      bounds.grace;
  Exchange x;
  try {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", bounds.seconds);
    x = talk(spawn(replayer.path,
                   {"--max-seconds", seconds, "--max-frames", std::to_string(bounds.maxFrames),
                    "--max-bytes", std::to_string(bounds.maxBytes)},
                   &bounds),
             record, deadline, cancel);
  } catch (const std::exception& e) {
    report.failure = std::string("the replay could not start: ") + e.what();
    return report;
  }
  if (x.timedOut) {
    report.failure = "the replay ran past its time limit";
    return report;
  }
  if (WIFSIGNALED(x.status)) {
    const int sig = WTERMSIG(x.status);
    // Soft and hard CPU limits are equal, so the kernel may end the child with SIGKILL instead of
    // SIGXCPU; both are reported as the time limit.
    report.failure = sig == SIGXCPU || sig == SIGKILL
                         ? "the replay ran past its time limit"
                         : "the replay failed (signal " + std::to_string(sig) + ")";
    return report;
  }
  // Parsing without exceptions gives a discarded value on bad JSON, which is no object and so
  // fails the check below. An object printed before a nonzero exit stays in line, with failure set
  // as well.
  report.line = nlohmann::json::parse(firstLine(x.output), nullptr, false);
  if (!WIFEXITED(x.status) || WEXITSTATUS(x.status) != 0 || !report.line.is_object())
    report.failure = "the replay failed";
  return report;
}

}  // namespace rank
