/*
 * Builds the report header dialog in code: a grid of label and field rows, then Ok and Cancel
 * buttons whose slots are tied to them by object name. fill sets the read-only device and serial
 * fields and the starting date. Ok passes the editable entries to a parent report page, makes it
 * rebuild its HTML and closes.
 */
#include "informationpage.h"

#include "reportpage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InformationPage::InformationPage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InformationPage"));
    resize(433, 488);
    // Each press of "Information" opens a new dialog with empty fields; a closed one is of no
    // further use.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox_3"));
    group->setTitle(tr("information"));
    auto *grid = new QGridLayout(group);
    grid->setObjectName(QStringLiteral("gridLayout"));
    layout->addWidget(group);

    int row = 0;
    // Each call puts the label in column 0 and the field in column 1 of the next row; row is
    // captured by reference, so the seven rows come out in call order.
    auto addRow = [&](const char *labelName, const QString &text, QWidget *field,
                      const char *fieldName) {
        auto *label = new QLabel(text, group);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumWidth(96);
        // Announces the field with the label's text.
        label->setBuddy(field);
        field->setObjectName(QLatin1String(fieldName));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // Device and serial come from the report through fill and are shown for reference only; they
    // are not handed back on Ok.
    m_deviceEdit = new QLineEdit(group);
    m_deviceEdit->setReadOnly(true);
    addRow("label_device", tr("Device:"), m_deviceEdit, "DeviceEdit");
    m_serialEdit = new QLineEdit(group);
    m_serialEdit->setReadOnly(true);
    addRow("label_serialNo", tr("SN:"), m_serialEdit, "lineEdit_serialNo");
    m_machineEdit = new QLineEdit(group);
    addRow("label_machineNo", tr("Machine No:"), m_machineEdit, "MachinelNoEdit");
    m_dateEdit = new QDateEdit(group);
    m_dateEdit->setCalendarPopup(true);
    addRow("label_date", tr("Date:"), m_dateEdit, "DateEdit");
    m_companyEdit = new QLineEdit(group);
    addRow("label_company", tr("Company:"), m_companyEdit, "CompanyEdit");
    m_testerEdit = new QLineEdit(group);
    addRow("label_tester", tr("Tester:"), m_testerEdit, "TesterEdit");
    m_auditorEdit = new QLineEdit(group);
    addRow("label_auditor", tr("Auditor:"), m_auditorEdit, "AuditorEdit");

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto *ok = new QPushButton(tr("Ok"), this);
    // The object names Okbtn and Cancelbtn must match the on_…_clicked slot names, or
    // connectSlotsByName at the end of the constructor connects nothing.
    ok->setObjectName(QStringLiteral("Okbtn"));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancelbtn"));
    // Enter in any field takes the entries, Escape drops them.
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    setWindowTitle(tr("Report"));
    // Runs last, once every child exists and carries its object name.
    QMetaObject::connectSlotsByName(this);
}

void InformationPage::fill(const QString &deviceText, const QString &serialText, const QDate &date)
{
    m_deviceEdit->setText(deviceText);
    m_serialEdit->setText(serialText);
    m_dateEdit->setDate(date);
}

void InformationPage::on_Okbtn_clicked()
{
    // With any parent other than a report page, the entries are dropped and the dialog only
    // closes.
    if (auto *report = qobject_cast<ReportPage *>(parentWidget())) {
        // The date as the report prints it, whatever the editor's display format.
        report->setHeader(m_machineEdit->text(),
                          m_dateEdit->date().toString(QStringLiteral("yyyy-MM-dd")),
                          m_companyEdit->text(), m_testerEdit->text(), m_auditorEdit->text());
        // setHeader only stores the texts; refreshReport rebuilds the HTML so they appear in the
        // view.
        report->refreshReport();
    }
    // Because of WA_DeleteOnClose, closing also deletes the dialog, so no member is used after
    // this.
    close();
}

void InformationPage::on_Cancelbtn_clicked()
{
    close();
}
