#pragma once

#include "CliRequest.h"

#include <QStringList>

namespace quorvane::cli {

// The program's arguments (the program's name first, as QCoreApplication::arguments gives them)
// as a request, a usage error or the text of --help / --version.
CliParse parseCliArguments(const QStringList& arguments);

} // namespace quorvane::cli
