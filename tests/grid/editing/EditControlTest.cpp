// Application-supplied edit controls on a shown form, driven by real key and focus events: the
// text into and out of each class of control, the opening with its options, growth and
// scrolling, the routing of keys, characters and wheel turns, validation, the focus leaving for
// another control, the least heights, following the cell, and the lifetimes of the control and
// the grid.
#include <functional>
#include <string>
#include <vector>

#include "grid/editing/EditControlRoutines.h"
#include "grid/editing/EditControlState.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinUser.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Locale.h"
#include "tests/support/SettingScopes.h"
#include "tests/support/ShownGridFixture.h"

namespace carrelon {
// Google Test finds PrintTo by argument-dependent lookup, so defining it in the rectangle's
// namespace makes failed EXPECT_EQ checks on rectangles print their four edges instead of raw
// bytes.
inline void PrintTo(const TRect& R, std::ostream* Out) {
    *Out << "(" << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom << ")";
}
}  // namespace carrelon

namespace carrelon::test {
namespace {

// A fixed day the fixture pins the clock to, so expectations built from it, such as the
// date-picker fallbacks, do not depend on when the tests run.
const TDateTime Today = EncodeDate(2021, 6, 5);

// Fixture over a shown grid whose edit-control handler hands out whatever Offered holds at the
// time of each opening. Tests create a control with Offer, open a cell with Open, then drive it
// with key, focus and wheel events and read the outcome through the grid and its internals.
class EditControlTest : public ShownGridTest {
public:
    void SetUp() override {
        ShownGridTest::SetUp();
        // A non-zero left and top keep grid coordinates and parent coordinates apart, so OnParent
        // checks catch a control placed in the wrong space.
        Grid->SetBounds(10, 20, 380, 260);
        // The handler reads Offered through this at call time, so a later Offer changes what the
        // next opening gets without rebinding the event; tests that need per-column choices
        // replace it.
        Grid->OnGetEditControl = [this](TCarrelon*, int, int, TWinControl*& C) { C = Offered; };
        // Lets the new bounds and any queued paint or size messages settle before a test starts
        // measuring.
        ProcessPendingEvents();
    }

    // A control of class T on the grid's form, hidden, handed to every opening.
    template <class T>
    T* Offer(int Width = 100, int Height = 18) {
        // The control starts at the form's origin; the grid moves it over the cell when it opens.
        T* C = Form.Add<T>(0, 0, Width, Height);
        // Hidden so it takes no part in the form's layout until an opening shows it; several tests
        // check that a close leaves it hidden again.
        C->SetVisible(false);
        // From here on every opening through the default handler gets this control, until the next
        // Offer or until a test clears Offered.
        Offered = C;
        return C;
    }
    void Open(int C, int R) {
        // Place moves the current cell first, so the editor opens on that cell rather than
        // wherever the cursor last was.
        Place(C, R);
        Grid->SetEditorMode(true);
        // Focus changes and shows are carried by messages, so they are pumped before the caller
        // asserts anything.
        ProcessPendingEvents();
    }
    // The overload without arguments only reports editor mode; tests call it after openings, key
    // presses and focus moves alike.
    bool Open() const { return Grid->GetEditorMode(); }
    // The control the grid currently holds hooked; null when nothing is hooked, as when the
    // in-place editor is open instead.
    TWinControl* Hooked() const { return Internals().EditControlState().FEditControl; }
    // The grid's border inside its window: the offset of its client area.
    int Border() const { return Grid->GetBorderWidthNC(); }
    // A slot's rectangle in the coordinates of the grid's parent.
    TRect OnParent(const TRect& R) const {
        // Client coordinates start inside the border, so the offset is the grid's position plus
        // its border width. For example, with the grid at (10,20) and a border of 2, a cell at
        // (50,40,150,58) lies at (62,62,162,80) on the parent.
        const int X = Grid->GetLeft() + Border();
        const int Y = Grid->GetTop() + Border();
        return {R.Left + X, R.Top + Y, R.Right + X, R.Bottom + Y};
    }
    void PressIn(TWinControl* C, Word Key, TShiftState Shift = {}) {
        // Sends the key to the given control, not to the grid, so the grid's hook on that control
        // is what routes it.
        PressKey(C, Key, Shift);
        // Closing, moving and refocusing can be posted, so they are processed before the caller
        // checks the cursor or editor mode.
        ProcessPendingEvents();
    }

    // Holds the clock at noon of Today while the fixture lives.
    TFixedNow Now{Today + 0.5};
    // The control handed to each opening; null makes the default handler offer nothing, and the
    // grid then opens its in-place editor.
    TWinControl* Offered = nullptr;
};

// Size constraints with only the two minimums set; callers pass 0 for the side a test does not
// force.
TSizeConstraints AtLeast(int Width, int Height) {
    TSizeConstraints K;
    K.MinWidth = Width;
    K.MinHeight = Height;
    return K;
}

// ---- text in and out ----------------------------------------------------------------------

struct TTextCase {
    const char* Name;
    // Creates the control through Offer, so the same call also makes it the one the next opening
    // receives.
    std::function<TWinControl*(EditControlTest&)> Make;
    AnsiString In;   // the cell's text
    // The expected text, read from the grid's internals, of the control just after the opening
    // filled it; an empty string marks a control that could not show the cell's value.
    AnsiString Out;  // the control's text out right after the opening filled it
};

template <class T>
T* WithItems(T* C) {
    for (const char* S : {"One", "Two", "Three"})
        C->GetItems()->Add(S);
    return C;
}

// One row per class and case. Item-only controls (drop-down list, extended combo, list box, radio
// group) come out empty for a value they lack, the date controls fall back to Today, the time
// picker to midnight, the track bar to its minimum, and the captioned containers keep their
// caption.
std::vector<TTextCase> TextCases() {
    auto Edit = [](EditControlTest& T) { return T.Offer<TEdit>(); };
    auto Memo = [](EditControlTest& T) { return T.Offer<TMemo>(100, 40); };
    auto Mask = [](EditControlTest& T) {
        auto* M = T.Offer<TMaskEdit>();
        // With this mask the expected "12/03/2024" round-trips unchanged, slashes included.
        M->SetEditMask("00/00/0000;1;_");
        return M;
    };
    auto Combo = [](EditControlTest& T) { return WithItems(T.Offer<TComboBox>()); };
    auto ListCombo = [](EditControlTest& T) {
        auto* C = WithItems(T.Offer<TComboBox>());
        C->SetStyle(csDropDownList);
        return C;
    };
    auto ComboEx = [](EditControlTest& T) { return WithItems(T.Offer<TComboBoxEx>()); };
    auto List = [](EditControlTest& T) { return WithItems(T.Offer<TListBox>(100, 60)); };
    auto Radio = [](EditControlTest& T) { return WithItems(T.Offer<TRadioGroup>(120, 90)); };
    auto Picker = [](EditControlTest& T) { return T.Offer<TDateTimePicker>(); };
    auto TimePicker = [](EditControlTest& T) {
        auto* P = T.Offer<TDateTimePicker>();
        P->SetKind(dtkTime);
        return P;
    };
    auto Calendar = [](EditControlTest& T) { return T.Offer<TMonthCalendar>(200, 160); };
    auto Track = [](EditControlTest& T) {
        auto* B = T.Offer<TTrackBar>(150, 30);
        // A range of 2 to 8: "5" lies inside and comes back, while "x" leaves the bar at its
        // minimum, hence the expected "2".
        B->SetMin(2);
        B->SetMax(8);
        return B;
    };
    auto Spin = [](EditControlTest& T) { return T.Offer<TCSpinEdit>(); };
    auto Panel = [](EditControlTest& T) {
        auto* P = T.Offer<TPanel>(100, 30);
        P->SetText("Cap");
        return P;
    };
    auto Group = [](EditControlTest& T) {
        auto* G = T.Offer<TGroupBox>(100, 60);
        G->SetText("Box");
        return G;
    };
    auto Button = [](EditControlTest& T) {
        auto* B = T.Offer<TButton>();
        B->SetText("Go");
        return B;
    };
    // Built when the function runs, so it follows the date format the calling test has set;
    // TextCases is called after the locale is changed, giving "d/M/yyyy" here.
    const AnsiString TodayText = DateToStr(Today);
    return {
        {"edit", Edit, "abc", "abc"},
        {"multi-line edit", Memo, "a\r\nb", "a\r\nb"},
        {"mask edit", Mask, "12/03/2024", "12/03/2024"},
        {"combo, item", Combo, "Two", "Two"},
        {"combo, free text", Combo, "Zed", "Zed"},
        {"drop-down list, item", ListCombo, "Three", "Three"},
        {"drop-down list, missing", ListCombo, "Zed", ""},
        {"extended combo, item", ComboEx, "Two", "Two"},
        {"extended combo, missing", ComboEx, "Zed", ""},
        {"list box, item", List, "One", "One"},
        {"list box, missing", List, "Zed", ""},
        {"radio group, item", Radio, "Two", "Two"},
        {"radio group, missing", Radio, "Blue", ""},
        {"picker, date", Picker, "14/3/2024", "14/3/2024"},
        {"picker, month name", Picker, "14 March 2024", "14/3/2024"},
        {"picker, short month name", Picker, "Mar 14, 2024", TodayText},
        {"picker, empty", Picker, "", TodayText},
        {"picker, unreadable", Picker, "no date", TodayText},
        {"time picker", TimePicker, "10:30", TimeToStr(EncodeTime(10, 30, 0, 0))},
        {"time picker, unreadable", TimePicker, "soon", TimeToStr(TDateTime(0.0))},
        {"calendar", Calendar, "1/2/2020", "1/2/2020"},
        {"calendar, unreadable", Calendar, "someday", TodayText},
        {"track bar", Track, "5", "5"},
        {"track bar, not a number", Track, "x", "2"},
        {"spin edit", Spin, "7", "7"},
        {"panel keeps its caption", Panel, "abc", "Cap"},
        {"group box keeps its caption", Group, "abc", "Box"},
        {"button keeps its caption", Button, "abc", "Go"},
    };
}

TEST_F(EditControlTest, TextGoesInByClassAndAnUnchangedCloseRewritesNothing) {
    // Restores the global date settings when the test ends, so the format set next does not leak
    // into other tests.
    TLocaleScope Locale;
    // A day-first format with unpadded day and month, so "14/3/2024" goes in and comes out with
    // the same text.
    ShortDateFormat = "d/M/yyyy";
    DateSeparator = '/';
    // Each close in the loop is unchanged, so any call of this handler would be a rewrite the test
    // forbids.
    int Changes = 0;
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&, bool&) {
        ++Changes;
    };
    // Every case reuses cell (2,2), so each one sets the cell's text fresh, opens, closes and
    // frees its control before the next.
    for (const TTextCase& T : TextCases()) {
        TWinControl* C = T.Make(*this);
        Cell(2, 2)->SetText(T.In);
        Open(2, 2);
        ASSERT_TRUE(Open()) << T.Name;
        // The text the control holds right after the opening, read through the grid's state rather
        // than through the control's class.
        EXPECT_EQ(Internals().EditControlState().EditControlText(), T.Out) << T.Name;
        // Closing without a change keeps the cell's text, whatever the control could hold.
        Grid->SetEditorMode(false);
        EXPECT_FALSE(Open()) << T.Name;
        // The cell keeps its text even where the control showed something else, such as "" in a
        // drop-down list for "Zed" or a caption in a panel.
        EXPECT_EQ(Cell(2, 2)->GetText(), T.In) << T.Name;
        EXPECT_EQ(Changes, 0) << T.Name;
        EXPECT_FALSE(C->GetVisible()) << T.Name;
        // The freed control is still in Offered, but the next case's Make replaces it before any
        // opening.
        delete C;
    }
}

TEST_F(EditControlTest, ChosenItemsAndDatesComeOut) {
    TLocaleScope Locale;
    ShortDateFormat = "d/M/yyyy";
    auto* List = WithItems(Offer<TListBox>(100, 60));
    Open(2, 2);
    // Index 2 is "Three"; a choice made while open is written back when the edit closes.
    List->SetItemIndex(2);
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(2, 2)->GetText(), "Three");

    auto* Calendar = Offer<TMonthCalendar>(200, 160);
    Open(3, 2);
    Calendar->SetDate(EncodeDate(2022, 12, 31));
    Grid->SetEditorMode(false);
    // The calendar's date goes out in the short date format set above, day first.
    EXPECT_EQ(Cell(3, 2)->GetText(), "31/12/2022");

    auto* Track = Offer<TTrackBar>(150, 30);
    // The maximum is raised so that position 12 lies within the bar's range.
    Track->SetMax(20);
    Open(4, 2);
    Track->SetPosition(12);
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(4, 2)->GetText(), "12");

    auto* Radio = WithItems(Offer<TRadioGroup>(120, 90));
    // "Nothing" matches no item, so the group opens with none chosen, and choosing index 0 writes
    // "One".
    Cell(5, 2)->SetText("Nothing");
    Open(5, 2);
    Radio->SetItemIndex(0);
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(5, 2)->GetText(), "One");
}

TEST_F(EditControlTest, MovingThroughListColumnsWithTheEditorAlwaysShownRewritesNothing) {
    // Tab must move between cells for the walk across row 3 below.
    SetOption(cloTabs, true);
    struct TCase {
        const char* Name;
        std::function<TWinControl*()> Make;
    };
    const TCase Cases[] = {
        {"drop-down list",
         [this] {
             auto* C = WithItems(Offer<TComboBox>());
             C->SetStyle(csDropDownList);
             return C;
         }},
        {"list box", [this] { return WithItems(Offer<TListBox>(100, 60)); }},
    };
    // A missing item, an empty text, an exact item and an item in the wrong case; only "Two" can
    // be shown by the list, yet all four must survive being passed through.
    const char* Texts[] = {"Zed", "", "Two", "two"};  // columns 2-5 of row 3
    for (const TCase& T : Cases) {
        TWinControl* C = T.Make();
        int Opened = 0, Changes = 0;
        // Columns 2 to 5 get the control and the rest get nothing, so columns 1 and 6 use the
        // in-place editor; Opened counts the hand-outs.
        Grid->OnGetEditControl = [&](TCarrelon*, int ACol, int, TWinControl*& Out) {
            Out = ACol >= 2 && ACol <= 5 ? C : nullptr;
            if (Out != nullptr) ++Opened;
        };
        Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&, bool&) {
            ++Changes;
        };
        for (int k = 0; k < 4; ++k)
            Cell(2 + k, 3)->SetText(Texts[k]);
        // Column 1 holds the in-place editor, so the first Tab leaves a plain editor and enters
        // the control.
        Place(1, 3);
        // With the editor always shown, turning the option on opens the current cell at once,
        // which the next line requires.
        SetOption(cloAlwaysShowEditor, true);
        ASSERT_TRUE(Open()) << T.Name;
        // Tab from the in-place editor, through the control in columns 2-5, to column 6.
        for (int k = 1; k <= 5; ++k) {
            // The first Tab goes to the in-place editor in column 1, the rest to the control;
            // after press k the cursor must be on column k + 1, ending on column 6.
            PressIn(k == 1 ? static_cast<TWinControl*>(Editor()) : C, VK_TAB);
            ASSERT_EQ(Current(), (TGridCoord{k + 1, 3})) << T.Name;
            ASSERT_TRUE(Open()) << T.Name << ", column " << k + 1;
        }
        // One opening for each of columns 2 to 5 and none for the columns outside that range.
        EXPECT_EQ(Opened, 4) << T.Name;
        EXPECT_EQ(Changes, 0) << T.Name;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Cell(2 + k, 3)->GetText(), Texts[k]) << T.Name << ", column " << 2 + k;
        // Switched off and the handler cleared before the control is freed, so nothing reopens or
        // reports on a freed control.
        SetOption(cloAlwaysShowEditor, false);
        Grid->OnCellChanged = nullptr;
        delete C;
    }
}

// The usual pair of handlers: codes in the cells, names in the control. A close without a
// change rewrites nothing, also when the editor is always shown and the user only moves on;
// the result handler sees the control's text every time it runs.
TEST_F(EditControlTest, TranslatingHandlersLeaveUnchangedCellsAsTheyWere) {
    SetOption(cloTabs, true);
    auto* Edit = Offer<TEdit>();
    // Only columns 2 and 3 get the edit; column 4, reached by the last Tab, gets the in-place
    // editor.
    Grid->OnGetEditControl = [&](TCarrelon*, int ACol, int, TWinControl*& Out) {
        Out = ACol >= 2 && ACol <= 3 ? Edit : nullptr;
    };
    std::vector<std::string> Seen;
    int Changes = 0;
    // Maps the code "R" to "Red" and any other code to "Green", so "G" opens as "Green".
    Grid->OnGetEditControlText = [](TCarrelon*, int, int, TWinControl*, AnsiString& Value, bool&) {
        Value = Value == "R" ? "Red" : "Green";
    };
    // Records every value the result handler sees, then maps the names back to codes and anything
    // else to "".
    Grid->OnGetEditControlResult = [&](TCarrelon*, int, int, TWinControl*, AnsiString& Value) {
        Seen.push_back(Value);
        Value = Value == "Red" ? "R" : Value == "Green" ? "G" : "";
    };
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&, bool&) {
        ++Changes;
    };
    Cell(2, 3)->SetText("R");
    Cell(3, 3)->SetText("G");
    Open(2, 3);
    // The text handler, not the raw cell code, decides what the control shows.
    EXPECT_EQ(Edit->GetText(), "Red");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(2, 3)->GetText(), "R");

    Place(1, 3);
    SetOption(cloAlwaysShowEditor, true);
    // Tab from the in-place editor in column 1 into column 2, then from the edit in columns 2 and
    // 3, ending on column 4.
    for (int k = 1; k <= 3; ++k) {
        PressIn(k == 1 ? static_cast<TWinControl*>(Editor()) : Edit, VK_TAB);
        ASSERT_EQ(Current(), (TGridCoord{k + 1, 3}));
    }
    SetOption(cloAlwaysShowEditor, false);
    EXPECT_EQ(Cell(2, 3)->GetText(), "R");
    EXPECT_EQ(Cell(3, 3)->GetText(), "G");
    // The result handler runs on each move, yet its codes equal the cells' texts, so no change is
    // reported and nothing is rewritten.
    EXPECT_EQ(Changes, 0);

    // A change made in the control goes through the handler.
    Open(2, 3);
    Edit->SetText("Green");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(2, 3)->GetText(), "G");
    // The close at the start gives "Red", the Tab out of column 2 "Red", the Tab out of column 3
    // "Green", and the last close the typed "Green": four calls in that order.
    EXPECT_EQ(Seen, (std::vector<std::string>{"Red", "Red", "Green", "Green"}));
    // Cleared because the handlers hold references to this test's locals.
    Grid->OnGetEditControlText = nullptr;
    Grid->OnGetEditControlResult = nullptr;
    Grid->OnCellChanged = nullptr;
}

TEST_F(EditControlTest, HandlersChooseWhatGoesInAndWhatComesOut) {
    auto* Panel = Offer<TPanel>(100, 30);
    Panel->SetText("Cap");
    Cell(2, 2)->SetText("cell");
    std::vector<std::string> Seen;
    bool SetIt = true;
    // Logs the cell, the incoming value, whether the grid would set the text itself, and whether
    // the control passed is the panel, then wraps the value and decides on setting it.
    Grid->OnGetEditControlText = [&](TCarrelon*, int C, int R, TWinControl* AControl,
                                     AnsiString& Value, bool& DoSetText) {
        Seen.push_back("text " + std::to_string(C) + "," + std::to_string(R) + " " + Value +
                       (DoSetText ? " set" : " keep") + (AControl == Panel ? " panel" : ""));
        // The angle brackets show whether the handler's value or the class's own rule reached the
        // control.
        Value = "<" + Value + ">";
        DoSetText = SetIt;
    };
    Grid->OnGetEditControlResult = [&](TCarrelon*, int, int, TWinControl*, AnsiString& Value) {
        Seen.push_back("result " + Value);
        // The appended "!" shows that the cell receives the value as the handler leaves it.
        Value += "!";
    };
    Open(2, 2);
    EXPECT_EQ(Panel->GetText(), "<cell>");
    Panel->SetText("typed");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(2, 2)->GetText(), "typed!");
    // The grid passes "keep" for a panel, and the handler overrode it to set the text; the result
    // handler saw the panel's text as it was at the close.
    EXPECT_EQ(Seen, (std::vector<std::string>{"text 2,2 cell keep panel", "result typed"}));

    // Left to its class, a panel keeps its caption.
    SetIt = false;
    Grid->OnGetEditControlResult = nullptr;
    Panel->SetText("Cap");
    Open(2, 3);
    EXPECT_EQ(Panel->GetText(), "Cap");
}

TEST_F(EditControlTest, CellChangedHandlerRewritesTheControlOrKeepsItOpen) {
    auto* Edit = Offer<TEdit>();
    bool Allow = false;
    // Wraps the new text in brackets and allows the exit only when the test says so.
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString& Old, AnsiString& New,
                              bool& AllowExit) {
        // The cell started empty and the refused commit stored nothing, so the old text is "" on
        // both calls.
        EXPECT_EQ(Old, "");
        New = "[" + New + "]";
        AllowExit = Allow;
    };
    Open(2, 2);
    TypeText(Edit, "ab");
    // Asking to leave runs the handler, which refuses; the edit stays open and the bracketed text
    // is written back into the control.
    EXPECT_TRUE(Internals().CheckEditorMode()) << "refused: still open";
    EXPECT_TRUE(Open());
    EXPECT_EQ(Edit->GetText(), "[ab]");
    // The hook is still in place after the refusal.
    EXPECT_EQ(Hooked(), Edit);
    // The hook is back: a key the edit does not use goes to the grid again.
    Allow = true;
    // Down is not used by a one-line edit, so it reaches the grid, which commits again: "[ab]"
    // becomes "[[ab]]" and the cursor moves down a row.
    PressIn(Edit, VK_DOWN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(2, 2)->GetText(), "[[ab]]");
    EXPECT_EQ(Current(), (TGridCoord{2, 3}));
}

TEST_F(EditControlTest, ControlChangesReachOnSetEditText) {
    auto* Edit = Offer<TEdit>();
    std::vector<std::string> Texts;
    // Collects each text the grid reports while the control is edited.
    Grid->OnSetEditText = [&](TObject*, int, int, const AnsiString& V) { Texts.push_back(V); };
    Open(2, 2);
    // Opening fills the control, which may already report; cleared so that only the typed changes
    // are counted.
    Texts.clear();
    TypeText(Edit, "hi");
    // One report per typed character, each carrying the control's whole text so far.
    EXPECT_EQ(Texts, (std::vector<std::string>{"h", "hi"}));
}

// ---- opening ------------------------------------------------------------------------------

TEST_F(EditControlTest, OpeningLaysTheControlOverTheCellWithTheOptions) {
    struct TCase {
        TCarrelonEditControlOptions Options;
    };
    // Values the grid may apply, set before the loop so each option set shows whether it applied
    // them.
    Grid->SetEditColor(clYellow);
    Grid->SetEditFontColor(clRed);
    Cell(2, 2)->GetFont()->SetSize(14);
    // No options, each option alone, and the cell font together with the edit font colour, which
    // shows which of the two colours wins.
    for (const TCarrelonEditControlOptions Options :
         {TCarrelonEditControlOptions{}, TCarrelonEditControlOptions{ecoUseEditColor},
          TCarrelonEditControlOptions{ecoMakeFlat}, TCarrelonEditControlOptions{ecoUseCellFont},
          TCarrelonEditControlOptions{ecoUseEditFontColor},
          TCarrelonEditControlOptions{ecoUseCellFont, ecoUseEditFontColor}}) {
        Grid->SetEditControlOptions(Options);
        auto* Edit = Offer<TEdit>();
        // A tab stop, an alignment, a colour and a font colour of the control's own, so each check
        // can tell "kept" from "overridden".
        Edit->SetTabStop(true);
        Edit->SetAlign(alTop);
        Edit->SetColor(clAqua);
        Edit->GetFont()->SetColor(clGreen);
        // The control's own font size, expected to stay whenever the cell font is not used.
        const int Size = Edit->GetFont()->GetSize();
        Open(2, 2);
        const std::string Name = "options " + std::to_string(Options.ToInt());
        ASSERT_TRUE(Open()) << Name;
        EXPECT_EQ(Edit->GetParent(), Grid->GetParent()) << Name;
        // The opening drops the tab stop and the alignment, so the parent's tab order and
        // alignment leave the control alone.
        EXPECT_FALSE(Edit->GetTabStop()) << Name;
        EXPECT_EQ(Edit->GetAlign(), alNone) << Name;
        EXPECT_EQ(Edit->GetColor(), Options.Contains(ecoUseEditColor) ? clYellow : clAqua) << Name;
        EXPECT_EQ(Edit->GetCtl3D(), !Options.Contains(ecoMakeFlat)) << Name;
        EXPECT_EQ(Edit->GetFont()->GetSize(), Options.Contains(ecoUseCellFont) ? 14 : Size) << Name;
        // The edit font colour wins over the cell font's colour, which in turn wins over the
        // control's own green.
        const TColor FontColor = Options.Contains(ecoUseEditFontColor) ? clRed
                                 : Options.Contains(ecoUseCellFont)
                                     ? Cell(2, 2)->GetFont()->GetColor()
                                     : clGreen;
        EXPECT_EQ(Edit->GetFont()->GetColor(), FontColor) << Name;
        // Over the cell (its grid lines left out), in the parent's coordinates.
        EXPECT_EQ(Edit->GetBoundsRect(), OnParent(Grid->CellRect(2, 2))) << Name;
        // Shown and focused, yet unseen by the parent's alignment and tab order.
        EXPECT_TRUE(IsWindowVisible(Edit->GetHandle())) << Name;
        // The window is shown while the Visible flag stays false, so the parent's alignment and
        // tab order do not take the control in.
        EXPECT_FALSE(Edit->GetVisible()) << Name;
        EXPECT_TRUE(Edit->Focused()) << Name;
        // The grid reports focus while its hooked control holds it.
        EXPECT_TRUE(Grid->Focused()) << Name;
        Grid->SetEditorMode(false);
        EXPECT_FALSE(IsWindowVisible(Edit->GetHandle())) << Name;
        // The qualified call skips the grid's own Focused and asks whether the grid's window
        // itself has the focus back.
        EXPECT_TRUE(Grid->TWinControl::Focused()) << Name << ": the focus comes back";
        delete Edit;
    }
}

TEST_F(EditControlTest, EditFontColourReachesTheOpenControlWhateverItsOptions) {
    Grid->SetEditControlOptions({});
    auto* Edit = Offer<TEdit>();
    Open(2, 2);
    // Changed after the opening, the colour still reaches the open control, even with none of the
    // options set.
    Grid->SetEditFontColor(clBlue);
    EXPECT_EQ(Edit->GetFont()->GetColor(), clBlue);
}

TEST_F(EditControlTest, ATallControlGrowsTheRowAndScrollsOnce) {
    // Row 12 fits as a plain row; row 30 lies far below the view.
    for (const int Row : {12, 30}) {
        // Each row is tried with and without row growth, so both the grown and the overhanging
        // layouts are checked.
        for (const bool Grow : {true, false}) {
            const std::string Name = "row " + std::to_string(Row) + (Grow ? ", grown" : "");
            Grid->SetEditControlOptions(Grow ? TCarrelonEditControlOptions{ecoAutoIncreaseRowHeight}
                                             : TCarrelonEditControlOptions{});
            auto* Edit = Offer<TEdit>();
            // A least height of 60 against an 18-pixel row forces the control to overhang the
            // cell.
            Edit->SetConstraints(AtLeast(0, 60));
            Place(2, Row);
            // Resets the view before each case, so every case starts from the same top row and
            // needs a scroll.
            Grid->SetTopRow(1);
            int Scrolls = 0;
            // Counts scrolls; an opening must scroll exactly once, not once per step.
            Grid->OnTopLeftChanged = [&](TObject*) { ++Scrolls; };
            Grid->SetEditorMode(true);
            ASSERT_TRUE(Open()) << Name;
            // A grown row takes the control's height plus a grid line, for example 60 + 1 = 61;
            // without growth the row stays at 18.
            EXPECT_EQ(Grid->GetRowHeights(Row), Grow ? 60 + Grid->GetGridLineWidth() : 18) << Name;
            EXPECT_EQ(Scrolls, 1) << Name;
            // The control's bottom moved into client coordinates: minus the grid's top and its
            // border.
            const int Bottom = Edit->GetTop() + Edit->GetHeight() - Grid->GetTop() - Border();
            EXPECT_LE(Bottom, Grid->GetClientHeight()) << Name;
            // One row less of scrolling would push the bottom out of view, so the view scrolled
            // just far enough and no further.
            EXPECT_GT(Bottom + Grid->GetRowHeights(Grid->GetTopRow()), Grid->GetClientHeight())
                << "scrolled one row too far, " << Name;
            // The control's top stays on the cell's top even when it overhangs the row.
            EXPECT_EQ(Edit->GetTop(), OnParent(Grid->CellRect(2, Row)).Top) << Name;
            // The growth goes back with the edit when nothing changed.
            Grid->OnTopLeftChanged = nullptr;
            Grid->SetEditorMode(false);
            // Closing without a change takes the growth back.
            EXPECT_EQ(Grid->GetRowHeights(Row), 18) << Name;
            delete Edit;
        }
    }
}

TEST_F(EditControlTest, AWideControlWidensTheColumnAndScrollsSideways) {
    // Thirty columns, so there are columns to scroll past sideways.
    Grid->SetColCount(30);
    Grid->SetEditControlOptions({ecoAutoIncreaseColumnWidth});
    auto* Edit = Offer<TEdit>();
    Edit->SetConstraints(AtLeast(200, 0));
    Open(5, 2);
    ASSERT_TRUE(Open());
    // The column takes the least width plus a grid line, as rows do.
    EXPECT_EQ(Grid->GetColWidths(5), 200 + Grid->GetGridLineWidth());
    // The column grew past the view, so the grid scrolled right.
    EXPECT_GT(Grid->GetLeftCol(), 1);
    EXPECT_LE(Edit->GetLeft() + Edit->GetWidth() - Grid->GetLeft() - Border(),
              Grid->GetClientWidth());
}

TEST_F(EditControlTest, AControlTallerThanTheViewStopsAtItsOwnRow) {
    // The last rows: the view cannot lift the cell further than its own row.
    auto* Edit = Offer<TEdit>();
    // Far more than the grid's 260-pixel height, so no scroll can show the whole control.
    Edit->SetConstraints(AtLeast(0, 600));
    Grid->SetEditControlOptions({});
    Open(2, 39);
    ASSERT_TRUE(Open());
    // Even for row 39 the view may lift the row at most to the top.
    EXPECT_LE(Grid->GetTopRow(), 39);
    Grid->SetEditorMode(false);
    Grid->SetTopRow(1);
    Open(2, 30);
    // Row 30 ends up as the top row: the cell is lifted no further than its own row.
    EXPECT_EQ(Grid->GetTopRow(), 30);
}

TEST_F(EditControlTest, AControlThatCannotTakeTheFocusOpensNothing) {
    auto* Edit = Offer<TEdit>();
    // A disabled control cannot take the focus, so the opening must fail.
    Edit->SetEnabled(false);
    Open(2, 2);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Hooked(), nullptr);
    EXPECT_FALSE(Edit->GetVisible());
    EXPECT_FALSE(Editor()->GetVisible() && IsWindowVisible(Editor()->GetHandle()))
        << "the in-place editor does not stand in";
    // The control is usable again once it can take the focus.
    Edit->SetEnabled(true);
    // Reopens the same cell with the same control, now enabled.
    Grid->SetEditorMode(true);
    EXPECT_TRUE(Open());
}

TEST_F(EditControlTest, TheGridItsEditorOrAControlHoldingItAreNoEditControl) {
    auto* Panel = Offer<TPanel>(390, 290);
    // The grid, its own in-place editor and the form holding the grid; the grid refuses each and
    // opens its in-place editor instead.
    for (TWinControl* C : {static_cast<TWinControl*>(Grid), static_cast<TWinControl*>(Editor()),
                           static_cast<TWinControl*>(Form.Get())}) {
        Offered = C;
        Open(2, 2);
        EXPECT_EQ(Hooked(), nullptr);
        EXPECT_TRUE(Open()) << "the in-place editor opens instead";
        Grid->SetEditorMode(false);
    }
    (void)Panel;
}

// ---- keys ---------------------------------------------------------------------------------

TEST_F(EditControlTest, KeysAtTheEdgesOfAnEditMoveTheGrid) {
    // Tab must move between cells for the Tab case.
    SetOption(cloTabs, true);
    auto* Edit = Offer<TEdit>();
    struct TCase {
        const char* Name;
        Word Key;
        // -1 selects the whole text instead of placing a caret.
        int SelStart;  // -1: all selected
        TGridCoord After;
    };
    // With "abc" in the cell, Right leaves only at position 3 or with all selected, Left only at 0
    // or with all selected; Up, Down and Tab always leave.
    const TCase Cases[] = {
        {"Down", VK_DOWN, 1, {3, 4}},
        {"Up", VK_UP, 1, {3, 2}},
        {"Right at the end", VK_RIGHT, 3, {4, 3}},
        {"Right, all selected", VK_RIGHT, -1, {4, 3}},
        {"Right inside", VK_RIGHT, 1, {3, 3}},
        {"Left at the start", VK_LEFT, 0, {2, 3}},
        {"Left, all selected", VK_LEFT, -1, {2, 3}},
        {"Left inside", VK_LEFT, 2, {3, 3}},
        {"Tab", VK_TAB, 1, {4, 3}},
    };
    for (const TCase& T : Cases) {
        Cell(3, 3)->SetText("abc");
        Open(3, 3);
        ASSERT_TRUE(Open()) << T.Name;
        if (T.SelStart < 0) {
            Edit->SelectAll();
        } else {
            Edit->SetSelStart(T.SelStart);
            Edit->SetSelLength(0);
        }
        PressIn(Edit, T.Key);
        EXPECT_EQ(Current(), T.After) << T.Name;
        // The edit stays open only in the cases where the cursor did not move.
        EXPECT_EQ(Open(), T.After == (TGridCoord{3, 3})) << T.Name;
        Grid->SetEditorMode(false);
    }
    // With Shift the edit keeps the key (it extends its selection).
    Open(3, 3);
    Edit->SetSelStart(3);
    // Shift with Right at the end extends the selection, so the edit keeps it and stays open.
    PressIn(Edit, VK_RIGHT, {ssShift});
    EXPECT_TRUE(Open());
}

TEST_F(EditControlTest, AMultiLineEditKeepsUpDownAndEnter) {
    auto* Memo = Offer<TMemo>(100, 40);
    Cell(3, 3)->SetText("one\r\ntwo");
    Open(3, 3);
    // Position 6 falls inside the second line, so Up has a line to move to.
    Memo->SetSelStart(6);
    PressIn(Memo, VK_UP);
    PressIn(Memo, VK_RETURN);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Current(), (TGridCoord{3, 3}));
    // Enter stayed in the memo as a line break, so its text changed while the cursor stayed on the
    // cell.
    EXPECT_NE(Memo->GetText(), "one\r\ntwo");
    // Escape is never the control's.
    PressIn(Memo, VK_ESCAPE);
    EXPECT_FALSE(Open());
    // Escape cancels, so the cell keeps the text from before the edit.
    EXPECT_EQ(Cell(3, 3)->GetText(), "one\r\ntwo");
}

TEST_F(EditControlTest, EnterAndEscapeGoToTheGridUnlessTheControlClaimsThem) {
    // Enter acts like Tab: it commits and moves to the next column.
    SetOption(cloEnterThrough, true);
    auto* Edit = Offer<TEdit>();
    Open(3, 3);
    TypeText(Edit, "x");
    PressIn(Edit, VK_RETURN);
    EXPECT_EQ(Current(), (TGridCoord{4, 3})) << "Enter goes through as Tab";
    EXPECT_EQ(Cell(3, 3)->GetText(), "x");

    Open(3, 3);
    TypeText(Edit, "y");
    PressIn(Edit, VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(3, 3)->GetText(), "x") << "Escape cancels";

    // Claimed by the control, Escape still reaches the grid as the control's own key.
    int Claims = 0;
    const TWndMethod Own = Edit->GetWindowProc();
    // Wraps the control's procedure so it claims Escape as a special key and counts each time it
    // is asked.
    Edit->SetWindowProc([Own, &Claims](TMessage& M) {
        if (M.Msg == CM_WANTSPECIALKEY && M.WParam == VK_ESCAPE) {
            ++Claims;
            M.Result = 1;
            return;
        }
        Own(M);
    });
    Open(3, 3);
    TypeText(Edit, "z");
    PressIn(Edit, VK_ESCAPE);
    // Asked once; the grid still takes Escape, closes and cancels, leaving the "x" from before.
    EXPECT_EQ(Claims, 1);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(3, 3)->GetText(), "x");
    Edit->SetWindowProc(nullptr);
}

TEST_F(EditControlTest, ComboStylesDecideWhetherLeftAndRightLeave) {
    auto* Combo = WithItems(Offer<TComboBox>());
    Cell(3, 3)->SetText("Two");
    // A drop-down combo edits text and keeps Right; a drop-down list has no caret, so Right leaves
    // to the next cell.
    for (const TComboBoxStyle Style : {csDropDown, csDropDownList}) {
        Combo->SetStyle(Style);
        Open(3, 3);
        ASSERT_TRUE(Open());
        PressIn(Combo, VK_RIGHT);
        const bool Leaves = Style == csDropDownList;
        EXPECT_EQ(Current(), (Leaves ? TGridCoord{4, 3} : TGridCoord{3, 3})) << Style;
        Grid->SetEditorMode(false);
    }
    // Neither pass changed the item, so the cell keeps "Two".
    EXPECT_EQ(Cell(3, 3)->GetText(), "Two");
}

TEST_F(EditControlTest, ArrowsStayInACalendarOrAnExtendedComboWhateverTheyAnswer) {
    // Each control's own procedure claims no key; the grid claims the arrows for the two
    // classes that use them, and only for those.
    struct TCase {
        const char* Name;
        std::function<TWinControl*()> Make;
        bool Keeps;
    };
    const TCase Cases[] = {
        {"calendar", [this] { return Offer<TMonthCalendar>(200, 160); }, true},
        {"extended combo", [this] { return WithItems(Offer<TComboBoxEx>()); }, true},
        {"track bar",
         [this] {
             auto* B = Offer<TTrackBar>(150, 30);
             B->SetMax(10);
             return B;
         },
         false},
    };
    for (const TCase& T : Cases) {
        TWinControl* C = T.Make();
        const TWndMethod Own = C->GetWindowProc();
        // Runs the control's own procedure, then answers that it wants no keys, so only the grid's
        // class rule can keep the arrows.
        C->SetWindowProc([Own](TMessage& M) {
            Own(M);
            if (M.Msg == WM_GETDLGCODE) M.Result = 0;
        });
        // Down and Right, each from a fresh opening of cell (3,3).
        for (const Word Key : {VK_DOWN, VK_RIGHT}) {
            Open(3, 3);
            ASSERT_TRUE(Open()) << T.Name;
            PressIn(C, Key);
            const TGridCoord Moved = Key == VK_DOWN ? TGridCoord{3, 4} : TGridCoord{4, 3};
            // A calendar or extended combo keeps the arrow; the track bar lets it go and the
            // cursor moves.
            EXPECT_EQ(Current(), (T.Keeps ? TGridCoord{3, 3} : Moved)) << T.Name << ", key " << Key;
            EXPECT_EQ(Open(), T.Keeps) << T.Name << ", key " << Key;
            Grid->SetEditorMode(false);
        }
        C->SetWindowProc(nullptr);
        delete C;
    }
}

TEST_F(EditControlTest, ATabCharacterNeverReachesTheControl) {
    // Characters that arrive without their key, as an application posts them.
    auto* Memo = Offer<TMemo>(100, 40);
    auto Post = [&](char32_t Ch) {
        // Posted WM_CHAR without a preceding key-down, so only the character filter can drop the
        // Tab.
        PostMessageA(Memo->GetHandle(), WM_CHAR, static_cast<std::intptr_t>(Ch), 0);
        ProcessPendingEvents();
    };
    Cell(3, 3)->SetText("ab");
    Open(3, 3);
    // Caret at the end of "ab", so a character that gets in is appended.
    Memo->SetSelStart(2);
    Post(U'\t');
    Post(U'c');
    EXPECT_EQ(Memo->GetText(), "abc") << "the Tab is dropped, other characters go in";
    EXPECT_TRUE(Open());
    EXPECT_EQ(Current(), (TGridCoord{3, 3}));
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(3, 3)->GetText(), "abc");
    // Unhooked, the control takes the Tab as it would.
    Memo->SetVisible(true);
    Memo->SetFocus();
    Post(U'\t');
    // A posted Tab character now goes into the memo.
    EXPECT_NE(Memo->GetText().find('\t'), std::string::npos);
}

TEST_F(EditControlTest, TheControlHandsWheelTurnsToTheGrid) {
    auto* Edit = Offer<TEdit>();
    std::vector<std::string> Heard;
    // The grid marks the downward wheel turn handled and records it.
    Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled) {
        Heard.push_back("grid");
        Handled = true;
    };
    Edit->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) {
        Heard.push_back("control");
    };
    Open(2, 5);
    // A downward turn sent straight to the open control must reach the grid, and only the grid.
    Edit->Perform(CM_MOUSEWHEEL, MakeLParam(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(Heard, std::vector<std::string>{"grid"});
    Grid->SetEditorMode(false);
    Heard.clear();
    Edit->Perform(CM_MOUSEWHEEL, MakeLParam(0, -WHEEL_DELTA), 0);
    // After the close the same message stays with the control.
    EXPECT_EQ(Heard, std::vector<std::string>{"control"}) << "unhooked, the control has it";
    // A real turn of the wheel over the open control reaches the grid too.
    Open(2, 5);
    Heard.clear();
    // A wheel event at (5,5) inside the control, driven as a real turn.
    Wheel(Edit, 5, 5, -WHEEL_DELTA);
    ProcessPendingEvents();
    EXPECT_EQ(Heard, std::vector<std::string>{"grid"});
}

TEST_F(EditControlTest, ArrowsMoveTheSelectionOfAListBox) {
    auto* List = WithItems(Offer<TListBox>(100, 60));
    Open(2, 2);
    ASSERT_TRUE(Open());
    List->SetItemIndex(0);
    // Down moves the list's selection from index 0 to 1 and does not leave the cell.
    PressIn(List, VK_DOWN);
    EXPECT_TRUE(Open()) << "Down stays in the list";
    EXPECT_EQ(List->GetItemIndex(), 1);
    Grid->SetEditorMode(false);
    // The item chosen by the key is written on the close.
    EXPECT_EQ(Cell(2, 2)->GetText(), "Two");
    // On the form the same list keeps the focus and moves its selection.
    List->SetVisible(true);
    List->SetFocus();
    PressIn(List, VK_DOWN);
    // On the form, Down moves the selection from 1 to 2 and the list keeps the focus.
    EXPECT_EQ(List->GetItemIndex(), 2);
    EXPECT_TRUE(List->Focused());
}

// A panel of three radio buttons, each a tab stop, handed out as one control.
struct TRadioPanel {
    // The panel handed out as the control.
    TPanel* Panel;
    // The buttons inside the panel, top to bottom.
    std::vector<TRadioButton*> Buttons;
};

TRadioPanel MakeRadioPanel(EditControlTest& T, bool TabStops) {
    // The panel becomes the offered control; its buttons are its children, not the grid's.
    TRadioPanel R{T.Offer<TPanel>(120, 70), {}};
    for (int i = 0; i < 3; ++i) {
        // Buttons placed 20 pixels apart: tops at 4, 24 and 44.
        auto* B = T.Form.Add<TRadioButton>(4, 4 + 20 * i, 100, 18, R.Panel);
        B->SetText("Choice " + std::to_string(i));
        // Whether Tab can stop on the buttons, which decides if Tab finds a next control.
        B->SetTabStop(TabStops);
        R.Buttons.push_back(B);
    }
    return R;
}

TEST_F(EditControlTest, TabWalksThePanelsButtonsThenLeavesToTheGrid) {
    SetOption(cloTabs, true);
    const TRadioPanel P = MakeRadioPanel(*this, true);
    Open(3, 3);
    ASSERT_TRUE(Open());
    // The panel is unseen by the framework: its buttons take the window focus as a click gives
    // it.
    WindowsSetFocus(P.Buttons[0]->GetHandle());
    ASSERT_TRUE(P.Buttons[0]->Focused());
    // Tab moves from button 0 to button 1 inside the panel, and the edit stays open.
    PressIn(P.Buttons[0], VK_TAB);
    EXPECT_TRUE(P.Buttons[1]->Focused());
    PressIn(P.Buttons[1], VK_TAB);
    EXPECT_TRUE(P.Buttons[2]->Focused());
    EXPECT_TRUE(Open());
    // The panel's Visible flag stays false while its buttons take focus.
    EXPECT_FALSE(P.Panel->GetVisible()) << "unseen by the form between searches";
    // The last button has no next stop inside the panel, so Tab leaves to the grid, which closes
    // and moves right.
    PressIn(P.Buttons[2], VK_TAB);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Current(), (TGridCoord{4, 3}));

    // Arrows step between the buttons; Escape always reaches the grid.
    Open(3, 3);
    WindowsSetFocus(P.Buttons[0]->GetHandle());
    // Down steps from button 0 to button 1 without closing the edit.
    PressIn(P.Buttons[0], VK_DOWN);
    EXPECT_TRUE(P.Buttons[1]->Focused());
    EXPECT_TRUE(Open());
    // Escape closes the edit and leaves the cursor on the cell.
    PressIn(P.Buttons[1], VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Current(), (TGridCoord{3, 3}));
}

TEST_F(EditControlTest, TabWithNoNextControlGoesToTheGrid) {
    SetOption(cloTabs, true);
    // No button is a tab stop, so Tab can find no next control inside the panel.
    const TRadioPanel P = MakeRadioPanel(*this, false);
    // Nor can it land on the grid as a tab stop.
    Grid->SetTabStop(false);
    Open(3, 3);
    WindowsSetFocus(P.Buttons[1]->GetHandle());
    ASSERT_TRUE(P.Buttons[1]->Focused());
    // With no next control, Tab still reaches the grid, which closes the edit and moves right.
    PressIn(P.Buttons[1], VK_TAB);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Current(), (TGridCoord{4, 3}));
}

// ---- validation ---------------------------------------------------------------------------

TEST_F(EditControlTest, AFailedValidationKeepsTheEditOpenAndRaisesNothing) {
    auto* Mask = Offer<TMaskEdit>();
    // An incomplete date in this mask fails the control's validation.
    Mask->SetEditMask("00/00/0000;1;_");
    int Exceptions = 0;
    // Counts exceptions that reach the application; a failed validation must be reported without
    // raising.
    TExceptionHandlerScope Handler([&](TObject*, const std::exception&) { ++Exceptions; });
    int ExitHandler = 0;
    // Counts the application's own exit handler, which validation must not run.
    Mask->OnExit = [&](TObject*) { ++ExitHandler; };
    std::vector<std::string> Errors;
    Grid->OnEditControlValidateError = [&](TCarrelon*, int C, int R, const AnsiString& Message) {
        Errors.push_back(std::to_string(C) + "," + std::to_string(R) + " " + Message);
    };
    Open(3, 3);
    TypeText(Mask, "12");
    // Down asks to leave with the date incomplete.
    PressIn(Mask, VK_DOWN);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Current(), (TGridCoord{3, 3}));
    EXPECT_TRUE(Internals().CheckEditorMode());
    // This attempt is expected to give two reports, each tagged with the cell's column and row.
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0].substr(0, 4), "3,3 ");
    EXPECT_EQ(ExitHandler, 0) << "the application's OnExit is not validation";
    EXPECT_EQ(Exceptions, 0);
    // Nothing was committed.
    EXPECT_EQ(Cell(3, 3)->GetText(), "");

    // Completed, it closes and commits.
    Mask->SetText("01/02/2003");
    // Completed, the same Down validates, commits and moves down a row.
    PressIn(Mask, VK_DOWN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(3, 3)->GetText(), "01/02/2003");
    EXPECT_EQ(Current(), (TGridCoord{3, 4}));
    // The application's handler is attached again after the grid's checks.
    EXPECT_TRUE(static_cast<bool>(Mask->OnExit)) << "OnExit is attached again";
}

TEST_F(EditControlTest, AnOpenEditRefusesTheFormsCloseOnce) {
    auto* Mask = Offer<TMaskEdit>();
    // A two-digit mask, so one typed digit leaves it incomplete.
    Mask->SetEditMask("00;1;_");
    int Closes = 0;
    // Counts the form's own close query.
    Form->OnCloseQuery = [&](TObject*, bool&) { ++Closes; };
    Open(3, 3);
    TypeText(Mask, "1");
    Form->Close();
    ProcessPendingEvents();
    EXPECT_TRUE(Open());
    EXPECT_TRUE(Form->GetVisible());
    // The open edit refused the close before the form's handler ran.
    EXPECT_EQ(Closes, 0);
    // Closed so the fixture's teardown does not meet the refusal.
    Grid->SetEditorMode(false);
}

// ---- the focus leaving for another control of the form ---------------------------------------

TEST_F(EditControlTest, FocusLeavingForAnotherControlClosesTheEditFromTheControlsOwnExit) {
    auto* Edit = Offer<TEdit>();
    // A second control on the form for the focus to go to.
    auto* Other = Form.Add<TEdit>(0, 0, 80, 18);
    int ControlExits = 0, GridExits = 0;
    Edit->OnExit = [&](TObject*) { ++ControlExits; };
    Grid->OnExit = [&](TObject*) { ++GridExits; };
    Open(2, 2);
    ASSERT_TRUE(Open());
    TypeText(Edit, "left");
    // The control's exit passes through the hook, and the grid closes the edit from inside it.
    Other->SetFocus();
    ProcessPendingEvents();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(2, 2)->GetText(), "left");
    EXPECT_EQ(Hooked(), nullptr);
    EXPECT_FALSE(IsWindowVisible(Edit->GetHandle()));
    EXPECT_TRUE(Other->Focused()) << "the focus stays where it went";
    EXPECT_EQ(ControlExits, 1) << "the application hears the real exit, not the validation";
    // The control and the grid each hear one exit.
    EXPECT_EQ(GridExits, 1);
    // Unhooked: what the control does no longer reaches the grid.
    std::vector<std::string> Texts;
    Grid->OnSetEditText = [&](TObject*, int, int, const AnsiString& V) { Texts.push_back(V); };
    // Shown and focused again as a plain control of the form.
    Edit->SetVisible(true);
    Edit->SetFocus();
    TypeText(Edit, "z");
    ProcessPendingEvents();
    // Unhooked, its changes no longer reach the grid's text event or the cell.
    EXPECT_EQ(Texts, std::vector<std::string>{});
    EXPECT_EQ(Cell(2, 2)->GetText(), "left");
}

TEST_F(EditControlTest, FocusLeavingWithAFailedValidationKeepsTheEditOpen) {
    auto* Mask = Offer<TMaskEdit>();
    Mask->SetEditMask("00/00/0000;1;_");
    auto* Other = Form.Add<TEdit>(0, 0, 80, 18);
    int Exceptions = 0;
    TExceptionHandlerScope Handler([&](TObject*, const std::exception&) { ++Exceptions; });
    std::vector<std::string> Errors;
    Grid->OnEditControlValidateError = [&](TCarrelon*, int C, int R, const AnsiString& Message) {
        Errors.push_back(std::to_string(C) + "," + std::to_string(R) + " " + Message);
    };
    Open(3, 3);
    TypeText(Mask, "12");
    // The focus leaves while the date is incomplete.
    Other->SetFocus();
    ProcessPendingEvents();
    EXPECT_TRUE(Open());
    EXPECT_EQ(Hooked(), Mask) << "the hook stays";
    // One report for this exit.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].substr(0, 4), "3,3 ");
    EXPECT_EQ(Exceptions, 0);
    EXPECT_EQ(Cell(3, 3)->GetText(), "");

    // Completed, the next exit closes and commits.
    WindowsSetFocus(Mask->GetHandle());
    ProcessPendingEvents();
    Mask->SetText("01/02/2003");
    // Completed, this exit validates and commits.
    Other->SetFocus();
    ProcessPendingEvents();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(3, 3)->GetText(), "01/02/2003");
    // The successful exit adds no report.
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Hooked(), nullptr);
}

// ---- least heights, following the cell ------------------------------------------------------

TEST_F(EditControlTest, ComboAndSpinEditKeepTheirLeastHeightWhereThereIsRoom) {
    struct TCase {
        const char* Name;
        std::function<TWinControl*()> Make;
    };
    const TCase Cases[] = {
        {"combo", [this] { return WithItems(Offer<TComboBox>()); }},
        {"spin edit", [this] { return Offer<TCSpinEdit>(); }},
    };
    for (const TCase& T : Cases) {
        TWinControl* C = T.Make();
        // The least height comes from the routine for the control's class.
        const int Least = std::string(T.Name) == "combo" ? ComboEditHeight(C) : SpinEditHeight(C);
        // More than 12, so a 12-pixel row is too short and the least height shows.
        EXPECT_GT(Least, 12) << T.Name;
        Grid->SetRowHeights(3, 12);
        Open(2, 3);
        ASSERT_TRUE(Open()) << T.Name;
        // Same bounds, set again so the grid lays the control out once more.
        Grid->SetBounds(Grid->GetLeft(), Grid->GetTop(), Grid->GetWidth(), Grid->GetHeight());
        // The control keeps its least height over the short row and stays on the cell's top.
        EXPECT_EQ(C->GetHeight(), Least) << T.Name;
        EXPECT_EQ(C->GetTop(), OnParent(Grid->CellRect(2, 3)).Top) << T.Name;
        Grid->SetEditorMode(false);

        // The client area ends two pixels below the row: no room, collapsed.
        const int Height = Grid->GetHeight();
        Open(2, 3);
        Grid->SetBounds(Grid->GetLeft(), Grid->GetTop(), Grid->GetWidth(),
                        Height - (Grid->GetClientHeight() - Grid->CellRect(2, 3).Bottom) + 2);
        ASSERT_EQ(Grid->GetClientHeight(), Grid->CellRect(2, 3).Bottom + 2) << T.Name;
        // No room for the least height: the control collapses to an empty rectangle.
        EXPECT_EQ(C->GetBoundsRect(), TRect{}) << T.Name;
        Grid->SetEditorMode(false);
        // Restores the height and the row for the next class.
        Grid->SetBounds(Grid->GetLeft(), Grid->GetTop(), Grid->GetWidth(), Height);
        Grid->SetRowHeights(3, 18);
        delete C;
    }
    // Plain controls follow the cell as it is.
    auto* Edit = Offer<TEdit>();
    Open(2, 3);
    // Widening the column and moving the grid make a plain control follow the cell exactly.
    Grid->SetColWidths(2, 90);
    Grid->SetBounds(Grid->GetLeft() + 5, Grid->GetTop(), Grid->GetWidth(), Grid->GetHeight());
    EXPECT_EQ(Edit->GetBoundsRect(), OnParent(Grid->CellRect(2, 3)));
}

TEST_F(EditControlTest, TheControlFollowsItsCellWhenTheGridScrolls) {
    auto* Edit = Offer<TEdit>();
    Open(2, 5);
    // Scrolled with row 5 still in view: the control moves with the cell.
    Grid->SetTopRow(3);
    EXPECT_EQ(Edit->GetBoundsRect(), OnParent(Grid->CellRect(2, 5)));
    EXPECT_TRUE(IsWindowVisible(Edit->GetHandle()));
    // Row 5 is above the view now: the control is hidden, but the edit stays open.
    Grid->SetTopRow(8);
    EXPECT_FALSE(IsWindowVisible(Edit->GetHandle())) << "scrolled out";
    EXPECT_TRUE(Open());
    Grid->SetTopRow(1);
    // Back in view, the control is shown at the cell again.
    EXPECT_TRUE(IsWindowVisible(Edit->GetHandle()));
    EXPECT_EQ(Edit->GetBoundsRect(), OnParent(Grid->CellRect(2, 5)));
}

TEST_F(EditControlTest, RowMeasuresTheTextOfAnOpenEditAndTheHeightOfOtherControls) {
    auto* Memo = Offer<TMemo>(100, 40);
    Open(2, 3);
    // The cell's measured height while the memo holds one line.
    const int OneLine = TCarrelonTestAccess::CalcHeight(Cell(2, 3), -1);
    Memo->SetText("a\r\nb\r\nc");
    // An open edit is measured by its current text, so three lines measure taller.
    EXPECT_GT(TCarrelonTestAccess::CalcHeight(Cell(2, 3), -1), OneLine);
    Grid->SetEditorMode(false);
    auto* Spin = Offer<TCSpinEdit>(100, 30);
    Spin->SetConstraints(AtLeast(0, 30));
    Open(2, 5);
    EXPECT_EQ(Spin->GetHeight(), 30);
    // A non-text control is measured by its height, plus a grid line.
    EXPECT_EQ(TCarrelonTestAccess::CalcHeight(Cell(2, 5), -1), 30 + Grid->GetGridLineWidth());
}

TEST_F(EditControlTest, APressOnAnotherCellFitsTheRowOnlyWhenTheButtonComesUp) {
    // Rows grow to fit their text.
    SetOption(cloAutoIncreaseRowHeights, true);
    auto* Memo = Offer<TMemo>(100, 40);
    Open(2, 2);
    Memo->SetText("one\r\ntwo\r\nthree");
    const TPoint P = Middle(3, 6);
    // Pressing on another cell closes the edit and commits the memo's text.
    MouseDown(Grid, mbLeft, P.X, P.Y);
    ProcessPendingEvents();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Cell(2, 2)->GetText(), "one\r\ntwo\r\nthree");
    // Row 2 has not grown yet.
    EXPECT_EQ(Grid->GetRowHeights(2), 18) << "not while the button is down";
    MouseUp(Grid, mbLeft, P.X, P.Y);
    ProcessPendingEvents();
    // After the release, row 2 grows to hold the three lines.
    EXPECT_GT(Grid->GetRowHeights(2), 40);
}

TEST_F(EditControlTest, HidingTheGridDropsAnEditThatCannotClose) {
    auto* Edit = Offer<TEdit>();
    std::vector<std::string> Events;
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&,
                              bool& AllowExit) {
        Events.push_back("changed");
        // Refuses every exit, so only hiding the grid can end the edit.
        AllowExit = false;
    };
    Grid->OnCellExit = [&](TCarrelon*, int, int) { Events.push_back("exit"); };
    Open(2, 2);
    TypeText(Edit, "new");
    // Hiding the grid closes the edit despite the refusal and drops the typed text.
    Grid->SetVisible(false);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(IsWindowVisible(Edit->GetHandle()));
    EXPECT_EQ(Cell(2, 2)->GetText(), "");
    // The change handler ran once, then the cell's exit.
    EXPECT_EQ(Events, (std::vector<std::string>{"changed", "exit"}));
}

// ---- lifetimes ----------------------------------------------------------------------------

TEST_F(EditControlTest, AControlFreedWhileEditingCancelsTheEdit) {
    auto* Edit = Offer<TEdit>();
    int Exits = 0, Changes = 0;
    Grid->OnCellExit = [&](TCarrelon*, int, int) { ++Exits; };
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&, bool&) {
        ++Changes;
    };
    Open(2, 2);
    TypeText(Edit, "lost");
    // Freed while hooked: the grid must drop its hold and cancel the edit.
    delete Edit;
    // Cleared so no later opening hands out the freed control.
    Offered = nullptr;
    EXPECT_FALSE(Open());
    EXPECT_EQ(Hooked(), nullptr);
    EXPECT_EQ(Exits, 1);
    EXPECT_EQ(Changes, 0);
    // The typed text is lost and nothing is reported as changed.
    EXPECT_EQ(Cell(2, 2)->GetText(), "");
    // The grid takes keys itself again.
    Press(VK_DOWN);
    EXPECT_EQ(Current(), (TGridCoord{2, 3}));
}

TEST_F(EditControlTest, AGridFreedWhileHookedGivesTheControlBack) {
    auto* Edit = Offer<TEdit>();
    int AppHook = 0;
    const TWndMethod Own = Edit->GetWindowProc();
    // The application's own procedure, counting characters, to see whether it is restored.
    Edit->SetWindowProc([&AppHook, Own](TMessage& M) {
        if (M.Msg == WM_CHAR) ++AppHook;
        Own(M);
    });
    Open(2, 2);
    delete Grid;
    // The fixture holds no pointer to the freed grid.
    Grid = nullptr;
    EXPECT_FALSE(Edit->GetVisible());
    EXPECT_FALSE(IsWindowVisible(Edit->GetHandle())) << "hidden, its mark telling the truth";
    Edit->SetVisible(true);
    Edit->SetFocus();
    TypeText(Edit, "ok");
    ProcessPendingEvents();
    // Both typed characters pass through the application's procedure.
    EXPECT_EQ(AppHook, 2) << "the application's own procedure is back";
    EXPECT_EQ(Edit->GetText(), "ok");
}

TEST_F(EditControlTest, AControlHandedOutAgainAfterItsFreeIsNotReused) {
    auto* Edit = Offer<TEdit>();
    Open(2, 2);
    Grid->SetEditorMode(false);
    delete Edit;
    Offered = nullptr;
    // Offered is null, so this opening uses the in-place editor rather than the freed control.
    Open(2, 3);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Hooked(), nullptr) << "the in-place editor";
}

// ---- dates and times out of free text -------------------------------------------------------

TEST(EditControlRoutines, TextToDateReadsWhatItCan) {
    // The clock stands at 6 a.m. of Today; the fallback is the date alone, without the time of
    // day.
    TFixedNow Now(Today + 0.25);
    TLocaleScope Locale;
    // A day-first format with dots, and month names set for March, to read names and mixed
    // separators.
    ShortDateFormat = "d.M.yyyy";
    DateSeparator = '.';
    LongMonthNames[2] = "März";
    ShortMonthNames[2] = "Mär";
    struct TCase {
        const char* In;
        TDateTime Out;
    };
    const TCase Cases[] = {
        {"", Today},
        {"14.3.2024", EncodeDate(2024, 3, 14)},
        {"14 März 2024", EncodeDate(2024, 3, 14)},
        {"14 Mär 2024", EncodeDate(2024, 3, 14)},
        {"  14 -- 3 // 2024  ", EncodeDate(2024, 3, 14)},
        {"14 märz 2024", Today},  // month names are matched as written
        {"no date at all", Today},
        {"31.2.2024", Today},
        {"....", Today},
    };
    for (const TCase& T : Cases)
        EXPECT_EQ(TextToDate(T.In).Val, T.Out.Val) << "'" << T.In << "'";
}

TEST(EditControlRoutines, TextToTimeIsMidnightWhenUnreadable) {
    // Empty or unreadable text gives midnight, 0.0.
    EXPECT_EQ(TextToTime("").Val, 0.0);
    EXPECT_EQ(TextToTime("later").Val, 0.0);
    // Six hours is a quarter of a day, 0.25.
    EXPECT_DOUBLE_EQ(TextToTime("6:00").Val, 0.25);
}

}  // namespace
}  // namespace carrelon::test
