#include "producepage.h"

#include <QEvent>

ProducePage::ProducePage(QWidget *parent) : QWidget(parent) {}

ProducePage::~ProducePage() = default;

MeasurementSnapshot ProducePage::snapshot() const
{
    MeasurementSnapshot snap;
    snap.chineseUi = chineseUi;
    return snap;
}

void ProducePage::connectionStartUp() {}

void ProducePage::setLinkSign(bool status) { Q_UNUSED(status) }

void ProducePage::openThreadSlot() {}

void ProducePage::closeThreadSlot() {}

void ProducePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QWidget::changeEvent(event);
}

void ProducePage::languageChange() {}
