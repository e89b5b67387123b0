#include "FirmwareFile.h"

#include "device/Error.h"

#include <QFile>

namespace quorvane {

QByteArray readFirmwareFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    }
    // One byte past the limit rather than the size, which a pipe or a special file does not have.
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
