// What the disk may answer that the link tests cannot make it answer: this
// binary's own chmod and fchmod, and its own read, refuse as told while a
// test asks them to, and do the real thing otherwise.
#pragma once

#include <QString>

namespace kestrovan::test {

// While it lives, chmod and fchmod fail with `error` (ENOTSUP: a share
// mounted through FUSE; EPERM), and count how often they were asked.
class ChmodRefused {
public:
    explicit ChmodRefused(int error);
    ~ChmodRefused();
    ChmodRefused(const ChmodRefused &) = delete;
    ChmodRefused &operator=(const ChmodRefused &) = delete;
    int refusals() const;
};

// While it lives, every read of the file now at `path` fails with EIO, as a
// bad block of a disk does, until the file is removed.
class ReadsFail {
public:
    explicit ReadsFail(const QString &path);
    ~ReadsFail();
    ReadsFail(const ReadsFail &) = delete;
    ReadsFail &operator=(const ReadsFail &) = delete;
};

} // namespace kestrovan::test
