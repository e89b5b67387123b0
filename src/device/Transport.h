#pragma once

#include "LinkEvents.h"
#include "PortInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

enum class TransportKind { Native, Simulated, Web };

// One serial link as the user interface sees it: it moves text and knows nothing of the
// indicator's command line. Failures are thrown as `Error` with the link's own message.
class Transport : public LinkEvents {
public:
    Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    virtual ~Transport() = default;

    virtual TransportKind kind() const = 0;
    // True: `listPorts` lists the ports and the user picks one before connecting.
    virtual bool canEnumerate() const = 0;

    virtual QCoro::Task<QList<PortInfo>> listPorts() = 0;
    // The returned record's `path` opens the same port again later.
    virtual QCoro::Task<PortInfo> open(std::optional<QString> path) = 0;
    virtual QCoro::Task<> close() = 0;
    // Done when the link has taken the text.
    virtual QCoro::Task<> write(QString text) = 0;
};

} // namespace quorvane
