#pragma once

namespace quorvane {

class MainWindow;

// Gives the window its four cards and the update overlay, each with the tools it carries: the
// settings files on the configuration card, firmware from a file on the firmware card.
void addStandardCards(MainWindow& window);

} // namespace quorvane
