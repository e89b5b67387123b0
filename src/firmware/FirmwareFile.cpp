#include "FirmwareFile.h"

#include "device/Error.h"

#include <QFile>
#include <QFileInfo>

namespace quorvane {

QByteArray readFirmwareFileBytes(const QString& path) {
    // A pipe or a device would block the open or the read for as long as nothing writes to it.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        throw Error(QStringLiteral("cannot read the file: not a regular file"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    }
    // One byte past the limit rather than the size, which may grow while it is read.
    auto bytes = file.read(firmwareFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        throw Error(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    }
    if (bytes.size() > firmwareFileMaxBytes) {
        throw Error(QStringLiteral("the file is larger than 16 MiB, too large for a firmware image"));
    }
    return bytes;
}

FirmwareImage readFirmwareFile(const QString& path) {
    return parseFirmwareImage(readFirmwareFileBytes(path));
}

} // namespace quorvane
