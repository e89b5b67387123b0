#include "EmbeddedProgram.h"

#include "PosixCalls.h"
#include "device/Error.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane {
namespace {

[[noreturn]] void cannotPrepare(const QByteArray& name, const QString& why) {
    throw Error(QStringLiteral("cannot prepare %1: %2").arg(QString::fromUtf8(name), why));
}

} // namespace

EmbeddedProgram::EmbeddedProgram(QString resource, QByteArray name)
    : resource_(std::move(resource))
    , name_(std::move(name)) {
}

EmbeddedProgram::~EmbeddedProgram() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

QString EmbeddedProgram::path() {
    if (descriptor_ < 0) {
        QFile resource(resource_);
        if (!resource.open(QIODevice::ReadOnly)) {
            cannotPrepare(name_, resource.errorString());
        }
        const QByteArray program = resource.readAll();
        // Close-on-exec: a child still runs it through its own descriptor table, which holds the
        // descriptor until the program is loaded, but no other program inherits it.
        const int descriptor = ::memfd_create(name_.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (descriptor < 0) {
            cannotPrepare(name_, systemError(errno));
        }
        if (const int error = writeAll(descriptor, program)) {
            ::close(descriptor);
            cannotPrepare(name_, systemError(error));
        }
        // Sealed, so that nothing in this process can change it between runs.
        if (::fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
            const int error = errno;
            ::close(descriptor);
            cannotPrepare(name_, systemError(error));
        }
        descriptor_ = descriptor;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor_);
}

} // namespace quorvane
