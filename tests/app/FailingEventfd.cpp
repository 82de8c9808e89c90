// Preloaded into the program: every eventfd fails as it does when the process is out of
// file descriptors.
#include <cerrno>

extern "C" int eventfd(unsigned int, int) {
    errno = EMFILE;
    return -1;
}
