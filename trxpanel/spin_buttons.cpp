/*
 * Stacks two arrow buttons and passes their clicks on as upClicked and downClicked, so users of
 * the pair need not connect to the buttons themselves.
 */
#include "trxpanel/spin_buttons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

SpinButtons::SpinButtons(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // A held button emits clicked repeatedly, and each one is passed on.
        b->setAutoRepeat(true);
        // A click must not take keyboard focus from the widget that has it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        l->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &SpinButtons::upClicked);
    connect(down_, &QToolButton::clicked, this, &SpinButtons::downClicked);
}

}  // namespace tarvik
