#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/fatal.h"
#include "common/status.h"
#include "driver/startup.h"

namespace {

// A standard descriptor the program was started without would go to the
// first file the run opens, which would then receive what is meant for the
// stream, or be read as the input. Each closed one is held by /dev/null,
// opened against the stream's direction: reading standard input and writing
// to the other two fail as they do on a closed descriptor, and no file takes
// its number.
void HoldClosedStandardDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open: the new descriptor is fd.
    if (open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) == fd) continue;
    std::fprintf(stderr,
                 "Error: descriptor %d is closed and /dev/null cannot be opened in its place (%s)\n", fd,
                 std::strerror(errno));
    EndRun(status::kClosedStandardStream, Closing::None);
  }
}

}  // namespace

int main(int argc, char **argv) {
  HoldClosedStandardDescriptors();
  RunProgram(argc, argv);
}
