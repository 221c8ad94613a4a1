#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// The image picker: offers the entries of an archive when more than one
// could be the image, and returns the one the user clicked last.
class TfmSelectFile : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSelectFile(QWidget *parent = nullptr);
    ~TfmSelectFile() override;

    QLabel *Image1;
    QLabel *Label4;
    QLabel *Label3;
    QLabel *Label5;
    QListWidget *FileListBox;
    QPushButton *btnCancel;
    QPushButton *btnOK;

    // The candidate line ("path | size") of the item clicked last.
    QString SelectedEntry;

    void FormShow();
    void FileListBoxItemClick(int index);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmSelectFile *fmSelectFile;
