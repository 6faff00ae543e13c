#include "file_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestrovan {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }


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

bool writeWholeFile(const QString &path, const ByteImage &image, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const auto size = static_cast<qint64>(image.size());
    if (file.write(reinterpret_cast<const char *>(image.data()), size) != size || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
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
        QString error;
        images[i] = readWholeFile(path, &error);
        if (!images[i])
            return {std::nullopt, {"Kestrovan", error + QStringLiteral("\r\n\r\n") + native(path)}};
        if (images[i]->empty())
            return {std::nullopt, {"Failure", QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + native(path)}};
    }

    auto loaded = loadSet(std::move(images[0]), std::move(images[2]), std::move(images[1]));
    if (loaded.refusal) {
        const auto &r = *loaded.refusal;
        QString text = QString::fromStdString(r.text);
        // The version refusal stands alone; the others name their file.
        if (r.title != "Kestrovan")
            text += QStringLiteral("\r\n\r\n") + native(pathOf(r.file.c_str()));
        return {std::nullopt, {QString::fromStdString(r.title), text}};
    }
    return {std::move(loaded.set), {}};
}

FileSetMessage saveFileSet(const SettingsSet &set, const QString &folder)
{
    const QDir dir(folder);
    for (const char *name : kSetFiles) {
        const auto image = imageToWrite(set, name);
        if (!image)
            continue;
        const QString path = dir.filePath(QString::fromLatin1(name));
        QString error;
        if (!writeWholeFile(path, *image, &error))
            return {"Kestrovan", error + QStringLiteral("\r\n\r\n") + native(path)};
    }
    return {};
}

} // namespace kestrovan
