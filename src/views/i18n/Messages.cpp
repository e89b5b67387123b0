/*
 * Looks a text up by its id with qtTrId and then fills in the pairs one after another, so a value
 * that itself contains a later pair's {name} has that replaced too.
 */
#include "Messages.h"

#include <QCoreApplication>

namespace quorvane {

QString message(const char* key, std::initializer_list<std::pair<QStringView, QString>> values) {
    auto text = qtTrId(key);
    for (const auto& [name, value] : values) {
        text.replace(u'{' + name.toString() + u'}', value);
    }
    return text;
}

const char* levelLabelKey(LevelName level) {
    switch (level) {
    case LevelName::Green:
        return "levelCalm";
    case LevelName::Orange:
        return "levelGettingLoud";
    case LevelName::Red:
        return "levelLoud";
    case LevelName::Max:
        return "levelTooLoud";
    }
    return "levelCalm";
}

} // namespace quorvane
