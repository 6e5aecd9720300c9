#pragma once

#include <QLabel>
#include <QStringList>

// A label that sets its text the way this program's texts are written: a lone CR (or CR LF)
// breaks the line, lines follow each other one character height apart, and trailing spaces
// count when a line is aligned right. The text stays exactly as given.
class TTextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TTextLabel(QWidget *parent = nullptr);
    QStringList Lines() const;
    int linePitch() const;
    // Width of the widest line, trailing spaces included.
    int TextWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
