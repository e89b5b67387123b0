#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// A program carried in this one's resources, run from a sealed memory file: nothing is written to
// disk, and what runs is what the build put there. Linux only.
class EmbeddedProgram {
public:
    // `resource` names the program's bytes; `name` is what the system shows for the memory file.
    EmbeddedProgram(QString resource, QByteArray name);
    ~EmbeddedProgram();
    EmbeddedProgram(const EmbeddedProgram&) = delete;
    EmbeddedProgram& operator=(const EmbeddedProgram&) = delete;

    // A path that starts the program in a child of this process; the memory file is made at the
    // first call and kept. Throws Error when it cannot be made.
    QString path();

private:
    QString resource_;
    QByteArray name_;
    int descriptor_ = -1;
};

} // namespace quorvane
