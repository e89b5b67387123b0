#pragma once

// Every card is looked at in both themes and both languages at two window widths: the rows of
// those pictures and where they are saved, shared by the cards' tests.

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace quorvane::testing {

// Columns "state" (only when `states` are given), "theme", "language" and "width", with one row
// for each combination, named "[state-]theme-language-width".
inline void addPictureRows(const QStringList& states = {}) {
    const bool withState = !states.isEmpty();
    if (withState) {
        QTest::addColumn<QString>("state");
    }
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const auto& state : withState ? states : QStringList{QString()}) {
        for (const auto* theme : {"dark", "light"}) {
            for (const auto* language : {"en", "fr"}) {
                for (const int width : {900, 700}) {
                    const QString name = QStringLiteral("%1-%2-%3").arg(theme, language).arg(width);
                    auto& row = QTest::newRow(qPrintable(withState ? state + u'-' + name : name));
                    if (withState) {
                        row << state;
                    }
                    row << QString::fromLatin1(theme) << QString::fromLatin1(language) << width;
                }
            }
        }
    }
}

// The page as the window first shows it: drawn without a focus.
inline QImage pictureAsFirstShown(QWidget& page) {
    if (auto* focused = page.focusWidget()) {
        focused->clearFocus();
    }
    return page.grab().toImage();
}

// Saves the current row's picture into the test's build folder as "<prefix>-<row name>.png".
inline bool savePicture(const QImage& picture, const QString& prefix) {
    const auto name = prefix + u'-' + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png");
    return picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(name));
}

} // namespace quorvane::testing
