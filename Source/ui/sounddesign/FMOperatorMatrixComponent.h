/*
 * Declares the record for one card knob and the component that owns those records. The component
 * keeps each knob once in cardKnobs and refers to it by raw pointer from the per-operator lists,
 * so both are cleared and refilled together on a rebuild. The count and page shown decide the
 * cards per page and the columns, on which the layout methods build. Small-screen layout starts
 * from the result of a normal layout, which relayout() restores.
 */
#pragma once

// The Operators page's routing view: operator count, algorithm, INIT and one
// card per operator with its own knobs, its routing cells and its OUT toggle.
// The routing rules themselves are in OperatorRoutingModel.

#include "ui/sounddesign/OperatorRoutingModel.h"
#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/SmallScreenCardBoundsClient.h"
#include "ui/widgets/ThemePalette.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// One knob of an operator card: a ParamKnob when it has a modulation prefix,
// otherwise a plain LabelledControl.
struct OperatorCardKnob
{
    // addCardKnob() sets exactly one of knob and control; slider() and caption() hide which one it
    // is.
    std::unique_ptr<ParamKnob> knob;
    std::unique_ptr<LabelledControl> control;
    juce::String parameterId;
    juce::String modulationPrefix;
    // In the component's coordinates; empty while the knob's operator is on another page.
    juce::Rectangle<int> bounds;
    bool isRoutingCell = false;
    // Set only together with isRoutingCell, for the cell where an operator feeds itself; it is
    // outlined in another colour.
    bool isFeedbackCell = false;

    juce::Slider* slider() const;
    juce::Label* caption() const;
};

class FMOperatorMatrixComponent : public juce::Component, public SmallScreenCardBoundsClient
{
public:
    class OutputButton : public juce::TextButton
    {
    public:
        OutputButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    FMOperatorMatrixComponent (RoutingProcessor& processor, const AccentColours& colours);
    ~FMOperatorMatrixComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getPreferredHeight() const;
    void refresh();
    int detectAlgorithm() const;
    void selectAlgorithm (int algorithm);
    void initialiseOperators();
    void stepPage (int delta);

    void appendCardBounds (std::vector<juce::Rectangle<int>>& list) const;
    void appendModulatedKnobs (std::vector<ParamKnob*>& list);

    void layoutSmallScreenCards (juce::Rectangle<int> area,
                                 std::function<juce::Rectangle<int> (juce::Rectangle<int>)> map) override;
    void relayout() override { resized(); }
    bool stepSmallScreenCard (int) override { return false; }

    // For tests and the editor.
    int getShownOperatorCount() const noexcept { return shownOperatorCount; }
    int getPageIndex() const noexcept { return pageIndex; }
    // One page for two operators, 4 / 2 = 2 for four and 6 / 1 = 6 for six.
    int pageCount() const noexcept { return shownOperatorCount / cardsPerPage(); }
    const std::vector<std::unique_ptr<OperatorCardKnob>>& getCardKnobs() const noexcept { return cardKnobs; }
    // The index is not checked: op must be 0 to 5. Operators beyond the shown count have an empty
    // list.
    const std::vector<OperatorCardKnob*>& knobsOfOperator (int op) const { return knobsByOperator[(size_t) op]; }
    OutputButton* outputButton (int op) const;
    juce::ComboBox& getOperatorCountBox() noexcept { return operatorCountBox; }
    juce::ComboBox& getAlgorithmBox() noexcept { return algorithmBox; }
    juce::TextButton& getInitButton() noexcept { return initButton; }
    juce::Label& getPageLabel() noexcept { return pageLabel; }
    PresetActionButton& getPreviousButton() noexcept { return previousButton; }
    PresetActionButton& getNextButton() noexcept { return nextButton; }
    // Knob rows of a card with k knobs.
    int knobRows (int knobCount) const;
    int knobCellHeight() const;

    // Called at the end of a rebuild and after a page step, when bounds and card rectangles are
    // already new. It may be left empty.
    std::function<void()> onLayoutChanged;

private:
    struct OutputRecord
    {
        std::unique_ptr<OutputButton> button;
        // Declared after the button so that it is destroyed first; its callback holds a reference
        // to the button.
        std::unique_ptr<juce::ParameterAttachment> attachment;
    };

    void styleComboBox (juce::ComboBox& box);
    void rebuildOperatorCards();
    void buildOperatorCard (int op);
    void addCardKnob (int op, const juce::String& id, const juce::String& modulationPrefix,
                      const juce::String& caption, bool routingCell, bool feedbackCell);
    void refillAlgorithmBox();
    void showDetectedAlgorithm();
    void routingCellEdited (const juce::String& id, float value);
    void outputToggled (int op, bool on);
    void operatorCountChosen();
    void algorithmChosen();
    int cardsPerPage() const noexcept { return shownOperatorCount == 6 ? 1 : 2; }
    // Chosen to fit the knobs of a full card: 12 knobs make two rows of 6, and 14 make two rows of
    // 7.
    int columns() const noexcept { return shownOperatorCount == 2 ? 6 : 7; }
    int margin() const;
    juce::Rectangle<int> placeKnob (OperatorCardKnob& knob, juce::Rectangle<int> cell);

    RoutingProcessor& processor;
    AccentColours accent;
    // The count the cards were built for, which can lag behind the parameter until refresh() or a
    // rebuild.
    int shownOperatorCount = 4;
    int pageIndex = 0;
    PresetActionButton previousButton { "<", juce::Colours::white };
    PresetActionButton nextButton { ">", juce::Colours::white };
    juce::Label pageLabel;
    // True while the component itself writes parameters or rebuilds; the edit callbacks return
    // early then.
    bool updatingControls = false;
    bool layoutGuard = false;
    juce::Label titleLabel;
    juce::ComboBox operatorCountBox;
    juce::TextButton initButton;
    juce::ComboBox algorithmBox;
    std::vector<std::unique_ptr<OperatorCardKnob>> cardKnobs;
    // Non-owning pointers into cardKnobs, in the order in which the knobs are laid out.
    std::array<std::vector<OperatorCardKnob*>, 6> knobsByOperator;
    std::vector<std::unique_ptr<juce::Label>> operatorLabels;
    std::vector<OutputRecord> outputButtons;
    std::vector<juce::Rectangle<int>> knobCards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FMOperatorMatrixComponent)
};
} // namespace kelvo
