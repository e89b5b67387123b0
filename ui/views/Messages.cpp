/*
 * Looks up a translated text by its id and fills in named placeholders.
 */
#include "Messages.h"

#include <QCoreApplication>

namespace quorvane {

QString message(const char* key, std::initializer_list<std::pair<QStringView, QString>> values) {
    auto text = qtTrId(key);
    for (const auto& [name, value] : values) {
        // "{n} left" with n = "3" becomes "3 left".
        text.replace(u'{' + name.toString() + u'}', value);
    }
    return text;
}

} // namespace quorvane
