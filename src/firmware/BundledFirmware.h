#pragma once

#include "FirmwareImage.h"
#include "assets/BundledFirmwarePath.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

// The firmware image built into the program, read once. The store owns the one instance; it
// must outlive every `load` still waiting on it.
class BundledFirmware : public QObject {
    Q_OBJECT

public:
    explicit BundledFirmware(QString resourcePath = bundledFirmwarePath(), QObject* parent = nullptr);

    // The image, or none when it is missing or damaged; never throws. The first call starts the
    // one read and every call, also one made while that read runs, gets its result.
    QCoro::Task<std::optional<FirmwareImage>> load();

Q_SIGNALS:
    // The one read has finished; `load` returns its result from now on.
    void loadFinished();

private:
    QString resourcePath_;
    bool loading_ = false;
    std::optional<std::optional<FirmwareImage>> result_;
};

} // namespace quorvane
