/*
 * Sorts a captured exception by rethrowing it into a chain of catch clauses; `Error` stands before
 * its base `std::exception`, and the pointer must hold an exception, since rethrowing a null one
 * is undefined.
 */
#include "Error.h"

namespace quorvane {

QString messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

ErrorKind kindOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.kind();
    } catch (...) {
        return ErrorKind::Other;
    }
}

} // namespace quorvane
