/*
 * Replaces chmod, fchmod and read for the whole test binary: each goes straight to the kernel by
 * syscall unless a guard has switched it to fail. ChmodRefused puts an errno into a shared atomic,
 * and both chmod wrappers then set that errno, count the refusal and return -1. ReadsFail stores a
 * canonical path that read compares with the target of the descriptor's /proc/self/fd link,
 * failing with EIO on a match. A new guard replaces an earlier guard's state, and either
 * destructor clears it.
 */
#include "tests/link/refused_calls.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> chmodError{0};
std::atomic<int> chmodRefusals{0};

// The path of the file whose reads fail, as the kernel names an open file;
// none where it is empty.
std::atomic<bool> readsFailing{false};
std::mutex failingPathMutex;
QByteArray failingPath;

bool refuseChmod()
{
    const int error = chmodError.load();
    if (error == 0)
        return false;
    ++chmodRefusals;
    errno = error;
    return true;
}

bool readFails(int fd)
{
    if (!readsFailing.load())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink does not end the target with a NUL, so the match compares sizes, then bytes; once
    // the file is removed, its link's target no longer matches.
    const ssize_t size = ::readlink(link, target, sizeof target);
    const std::lock_guard lock(failingPathMutex);
    return size > 0 && size == failingPath.size() && std::memcmp(target, failingPath.constData(), size) == 0;
}

} // namespace

extern "C" int chmod(const char *path, mode_t mode)
{
    if (refuseChmod())
        return -1;
    // Calls the kernel directly, since calling chmod here would reach this wrapper again; read and
    // fchmod below do the same.
    return static_cast<int>(::syscall(SYS_fchmodat, AT_FDCWD, path, mode));
}

extern "C" int fchmod(int fd, mode_t mode)
{
    if (refuseChmod())
        return -1;
    return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    if (readFails(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(::syscall(SYS_read, fd, buffer, size));
}

namespace kestrovan::test {

ChmodRefused::ChmodRefused(int error)
{
    chmodRefusals = 0;
    chmodError = error;
}

ChmodRefused::~ChmodRefused() { chmodError = 0; }

int ChmodRefused::refusals() const { return chmodRefusals.load(); }

ReadsFail::ReadsFail(const QString &path)
{
    // A file that does not exist yields an empty path, which leaves reads working.
    const QByteArray canonical = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const std::lock_guard lock(failingPathMutex);
    failingPath = canonical;
    readsFailing = !failingPath.isEmpty();
}

ReadsFail::~ReadsFail()
{
    readsFailing = false;
    const std::lock_guard lock(failingPathMutex);
    failingPath.clear();
}

} // namespace kestrovan::test
