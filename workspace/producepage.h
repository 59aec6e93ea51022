#pragma once

#include "measurementsnapshot.h"
#include "pageactions.h"

#include <QWidget>

#include <functional>

// The measurement page. This first version carries only what the main window calls; the form,
// the start-up, the configuration panel and the download are added by the workspace work.
class ProducePage : public QWidget
{
    Q_OBJECT
public:
    explicit ProducePage(QWidget *parent = nullptr);
    ~ProducePage() override;

    // Asks the main window to switch the interface language; returns whether it switched.
    using LanguageSwitcher = std::function<bool(bool chinese)>;
    void setLanguageSwitcher(LanguageSwitcher switcher) { m_languageSwitcher = std::move(switcher); }

    // The dialogs and files behind the page's buttons; installed by the application.
    void setPageActions(PageActions actions) { m_actions = std::move(actions); }
    const PageActions &pageActions() const { return m_actions; }

    bool chineseUi = false;

    // A copy of the last measurement and the page state its readers need. GUI thread.
    MeasurementSnapshot snapshot() const;

    // Runs right after the link opened, between setLinkSign(true) and openThreadSlot().
    void connectionStartUp();

public slots:
    void setLinkSign(bool status);
    void openThreadSlot();
    void closeThreadSlot();

protected:
    void changeEvent(QEvent *event) override;
    virtual void languageChange();

private:
    LanguageSwitcher m_languageSwitcher;
    PageActions m_actions;
};
