#pragma once

#include <QLabel>
#include <QStringList>

// A label that sets its text the way this program's texts are written: a lone CR (or CR LF)
// breaks the line, lines follow each other one character height apart, and trailing spaces
// count when a line is aligned right. The text stays exactly as given.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextLabel(QWidget *parent = nullptr);
    QStringList textLines() const;
    int linePitch() const;
    // Width of the widest line, trailing spaces included.
    int textWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
