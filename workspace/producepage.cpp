#include "producepage.h"

#include <QEvent>

ProducePage::ProducePage(QWidget *parent) : QWidget(parent) {}

ProducePage::~ProducePage() = default;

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
