#pragma once

#include "app/openwith/ApplicationCatalog.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

// "Open With › Other…" where the desktop has no chooser of its own: the applications that open
// the files' type, and a field for any command line. Opening launches the typed command when there
// is one, else the selected application; a failure is shown in a message and the dialog stays.
//
// Ownership: shares the catalog with the menu that opened it, so it outlives a context menu.
// Threads: main thread only.
class ApplicationChooserDialog : public QDialog {
    Q_OBJECT
public:
    ApplicationChooserDialog(std::shared_ptr<ApplicationCatalog> catalog, QStringList paths,
                             const QList<OpenWithApplication>& applications, QWidget* parent = nullptr);

    QListWidget* applicationList() const { return m_list; }
    QLineEdit* commandField() const { return m_command; }

public slots:
    void accept() override;

private:
    void updateOpenButton();

    std::shared_ptr<ApplicationCatalog> m_catalog;
    QStringList m_paths;
    QListWidget* m_list = nullptr;
    QLineEdit* m_command = nullptr;
    QPushButton* m_open = nullptr;
};
