#include "file_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace kestrovan {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// One file of a set read whole; the message when it cannot be read or is
// empty.
std::optional<ByteImage> readSetFile(const QString &path, FileSetMessage *failure)
{
    QString error;
    auto image = readWholeFile(path, &error);
    if (!image)
        *failure = {QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + native(path)};
    else if (image->empty())
        *failure = {QStringLiteral("Failure"), QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + native(path)};
    else
        return image;
    return std::nullopt;
}

} // namespace

std::optional<ByteImage> readWholeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return ByteImage(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                     static_cast<std::size_t>(bytes.size()));
}

bool writeImage(QFileDevice &file, const ByteImage &image, QString *error)
{
    errno = 0;
    const auto size = static_cast<qint64>(image.size());
    const bool written = file.write(reinterpret_cast<const char *>(image.data()), size) == size && file.flush();
    // The bytes must be on the disk before a rename puts them in place.
    if (written && (file.handle() < 0 || ::fsync(file.handle()) == 0 || errno == EINVAL))
        return true;
    *error = errno == ENOSPC || errno == EDQUOT ? QStringLiteral("The disk is full.") : file.errorString();
    return false;
}

bool writeWholeFile(const QString &path, const ByteImage &image, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!writeImage(file, image, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

OpenResult openFileSet(const QString &folder)
{
    const QDir dir(folder);
    QStringList present;
    for (const char *name : kSetFiles)
        if (QFileInfo(dir.filePath(QString::fromLatin1(name))).isFile())
            present << QString::fromLatin1(name);
    if (!present.contains(QString::fromLatin1(kAllChannelFile)))
        return {std::nullopt,
                {"Failure", QStringLiteral("There is no all_channel.dat in this folder.\r\n\r\n")
                                + native(folder)}};
    return openFileSet(folder, present);
}

OpenResult openFileSet(const QString &folder, const QStringList &files)
{
    const QDir dir(folder);
    auto pathOf = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    std::optional<ByteImage> images[3];
    for (int i = 0; i < 3; ++i) {
        const QString path = pathOf(kSetFiles[i]);
        if (!files.contains(QString::fromLatin1(kSetFiles[i])))
            continue;
        FileSetMessage failure;
        images[i] = readSetFile(path, &failure);
        if (!images[i])
            return {std::nullopt, failure};
    }

    auto loaded = loadSet(std::move(images[0]), std::move(images[2]), std::move(images[1]));
    if (loaded.refusal) {
        const auto &r = *loaded.refusal;
        // Every refusal names the file it refuses.
        const QString text =
            QString::fromStdString(r.text) + QStringLiteral("\r\n\r\n") + native(pathOf(r.file.c_str()));
        return {std::nullopt, {QString::fromStdString(r.title), text}};
    }
    return {std::move(loaded.set), {}};
}

SatelliteFileRead readSatelliteFile(const QString &path)
{
    SatelliteFileRead read;
    read.image = readSetFile(path, &read.message);
    return read;
}

FileSetMessage saveSatelliteFiles(const SettingsSet &set, const QString &folder)
{
    const QDir dir(folder);
    for (const char *file : {kDvbsFile, kAntennaFile}) {
        const auto image = imageToWrite(set, file);
        if (!image)
            continue;
        const QString target = dir.filePath(QString::fromLatin1(file));
        QString error;
        if (!writeWholeFile(target, *image, &error))
            return {QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + native(target)};
    }
    return {};
}

FileSetMessage saveFileSet(const SettingsSet &set, const QString &folder)
{
    // Every file is written beside its target first; only when all of them
    // are on the disk are they renamed over their targets, so a failure
    // leaves every target as it was.
    struct Written {
        QString target;
        std::unique_ptr<QTemporaryFile> file;
    };
    std::vector<Written> written;
    const QDir dir(folder);
    auto failed = [](const QString &path, const QString &why) {
        return FileSetMessage{"Kestrovan", why + QStringLiteral("\r\n\r\nNothing was saved.\r\n\r\n") + native(path)};
    };
    for (const char *name : kSetFiles) {
        const auto image = imageToWrite(set, name);
        if (!image)
            continue;
        const QString target = dir.filePath(QString::fromLatin1(name));
        if (QFileInfo(target).isDir())
            return failed(target, QStringLiteral("A folder stands where the file should go."));
        auto file = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX"));
        QString error;
        if (!file->open())
            return failed(target, file->errorString());
        if (!writeImage(*file, *image, &error))
            return failed(target, error);
        // A replaced file keeps its permissions; a new one gets the usual.
        const auto permissions = QFileInfo::exists(target)
                                     ? QFile::permissions(target)
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        file->setPermissions(permissions);
        file->close();
        written.push_back({target, std::move(file)});
    }
    for (auto &w : written) {
        std::error_code ec;
        std::filesystem::rename(w.file->fileName().toStdString(), w.target.toStdString(), ec);
        if (ec)
            return {"Kestrovan", QString::fromStdString(ec.message()) + QStringLiteral("\r\n\r\n") + native(w.target)};
        w.file->setAutoRemove(false); // it is the target now
    }
    return {};
}

} // namespace kestrovan
