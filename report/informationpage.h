#pragma once

#include <QDialog>

class QDate;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The report header dialog: the device and serial number for reference, and the machine
// number, date, company, tester and auditor the user fills in. "Ok" hands them to the report
// dialog that is its parent and closes; "Cancel" only closes. The dialog deletes itself when
// closed. GUI thread only.
class InformationPage : public QDialog
{
    Q_OBJECT
public:
    // parent: the report dialog, which owns this dialog.
    explicit InformationPage(QWidget *parent = nullptr);

    // The read-only identity of the instrument and the date the editor starts with.
    void fill(const QString &deviceText, const QString &serialText, const QDate &date);

public slots:
    void on_Okbtn_clicked();
    void on_Cancelbtn_clicked();

private:
    QLineEdit *m_deviceEdit = nullptr;
    QLineEdit *m_serialEdit = nullptr;
    QLineEdit *m_machineEdit = nullptr;
    QDateEdit *m_dateEdit = nullptr;
    QLineEdit *m_companyEdit = nullptr;
    QLineEdit *m_testerEdit = nullptr;
    QLineEdit *m_auditorEdit = nullptr;
};
