#pragma once

#include "device/DeviceModel.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

namespace quorvane {

// The text of catalogue message `key` ("appUpdateInstall", "dismiss", ...) in the language now
// installed, with each {name} placeholder replaced by its value. The catalogues are Qt Linguist
// files with id-based messages (translations/), so a third language is a new .ts file.
QString message(const char* key, std::initializer_list<std::pair<QStringView, QString>> values = {});

// The catalogue key of a level's label: levelCalm, levelGettingLoud, levelLoud, levelTooLoud.
const char* levelLabelKey(LevelName level);

} // namespace quorvane
