#include "LevelCsv.h"

namespace quorvane {

LevelSample levelSample(QDateTime at, double dba, const DeviceConfig& config) {
    return LevelSample{std::move(at), dba, classifyLevel(dba, config).level};
}

QByteArray levelCsvHeader() {
    return QByteArrayLiteral("time,dBA,zone\r\n");
}

QByteArray levelCsvLine(const LevelSample& sample) {
    // The fields never hold a comma, a quote or a line end, so none needs quoting.
    return sample.at.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ',' +
           QByteArray::number(sample.dba, 'f', 1) + ',' + levelNameText(sample.zone).toLatin1() + "\r\n";
}

} // namespace quorvane
