#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace quorvane::cli {

// Where one indicator's results go: standard output for data, standard error for problems. In a
// fleet each line starts with the indicator's port.
class Printer {
public:
    Printer(QString port, bool fleet);

    const QString& port() const { return port_; }
    bool fleet() const { return fleet_; }
    // "PATH: " in a fleet, empty otherwise.
    QString prefix() const;

    void line(const QString& text) const;
    // Indented for one indicator; in a fleet one line per indicator with its "port".
    void json(QJsonObject object) const;
    // Always names the port.
    void problem(const QString& text) const;
    // Written as it stands.
    void raw(const QByteArray& bytes) const;

private:
    QString port_;
    bool fleet_;
};

// One line on standard error, as it stands.
void printError(const QString& text);

} // namespace quorvane::cli
