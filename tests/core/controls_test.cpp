// The tests' way to a window's controls: by object name, and loudly when the name is wrong.
#include "tests/support/controls.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// The children are bare pointers because w is their parent and deletes them with itself. w must
// stay the first member, since the others take its address as they are built. nested hangs under
// group, one level below the rest, so a search of direct children alone would not find it.
struct Window {
    QWidget w;
    QLineEdit* edit = new QLineEdit(&w);
    QPushButton* button = new QPushButton(&w);
    QAction* action = new QAction(&w);
    QWidget* group = new QWidget(&w);
    QLineEdit* nested = new QLineEdit(group);
    Window()
    {
        w.setObjectName("frmSample");
        edit->setObjectName("RzEdit_Name");
        button->setObjectName("RzBitBtn_Save");
        action->setObjectName("Menu_Save");
        nested->setObjectName("RzEdit_Inner");
    }
};

TEST(Controls, FindsControlsByNameAtAnyDepthAndClicksButtonsAndItems)
{
    Window s;
    EXPECT_EQ(control<QLineEdit>(s.w, "RzEdit_Name"), s.edit);
    EXPECT_EQ(control<QLineEdit>(&s.w, "RzEdit_Inner"), s.nested);
    int clicks = 0, triggers = 0;
    QObject::connect(s.button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(s.action, &QAction::triggered, [&] { ++triggers; });
    click(s.w, "RzBitBtn_Save");
    click(&s.w, "Menu_Save");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(triggers, 1);
}

TEST(Controls, AMissingWrongKindOrRepeatedNameIsAFailureThatSaysWhich)
{
    Window s;
    // Runs f and returns the text of the std::runtime_error it throws. A call that wrongly
    // succeeds gives "no failure", which matches none of the expected texts.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { control<QLineEdit>(s.w, "RzEdit_Nmae"); }),
              "\"frmSample\" has no control \"RzEdit_Nmae\"");
    EXPECT_EQ(message([&] { control<QPushButton>(s.w, "RzEdit_Name"); }),
              "\"frmSample\" has no control \"RzEdit_Name\" of the kind asked for");
    // The name exists here, but a line edit is neither a button nor an action, so there is nothing
    // to click.
    EXPECT_EQ(message([&] { click(s.w, "RzEdit_Name"); }),
              "\"frmSample\" has no control \"RzEdit_Name\" of the kind asked for");
    // From here two line edits at different depths share one name, and the lookup must refuse
    // instead of picking one.
    s.nested->setObjectName("RzEdit_Name");
    EXPECT_EQ(message([&] { control<QLineEdit>(s.w, "RzEdit_Name"); }),
              "\"frmSample\" has 2 controls named \"RzEdit_Name\"");
    // The cast gives the null pointer a type, from which the pointer form of control is chosen.
    EXPECT_EQ(message([&] { control<QLineEdit>(static_cast<QWidget*>(nullptr), "X"); }),
              "no window to look for \"X\" in");
}

}  // namespace
}  // namespace tarvik::test
