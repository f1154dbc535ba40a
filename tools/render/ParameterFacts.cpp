/*
 * Copies, index by index, what the processor tells of each parameter (host name, editor caption,
 * knob range, unit, and a mode parameter's items with the value that selects each) into plain
 * ParameterFacts, so that the command-line side works with them without the toolkit.
 */
#include "ParameterFacts.h"

#include "processor/TarnwickCorvane.h"

namespace corvane::render
{

std::vector<ParameterFacts> readParameterFacts (const TarnwickCorvane& processor)
{
    std::vector<ParameterFacts> all;
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        ParameterFacts facts;
        facts.name = processor.getParameterName (i).toStdString();
        facts.displayName = TarnwickCorvane::getParameterDisplayName (i).toStdString();
        const auto range = TarnwickCorvane::getParameterRange (i);
        facts.minimum = range.getStart();
        facts.maximum = range.getEnd();
        facts.unit = TarnwickCorvane::getParameterUnit (i).toStdString();
        // The item and its value are pushed under the same k, so items and itemValues keep one
        // length and the same mode order.
        const auto items = TarnwickCorvane::getParameterItems (i);
        for (int k = 0; k < items.size(); ++k)
        {
            facts.items.push_back (items[k].toStdString());
            facts.itemValues.push_back (TarnwickCorvane::getValueForItem (i, k));
        }
        all.push_back (std::move (facts));
    }
    return all;
}

} // namespace corvane::render
