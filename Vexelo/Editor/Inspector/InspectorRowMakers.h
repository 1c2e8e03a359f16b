#pragma once

// Rows over one field of a record the project holds (a settings struct, the edited segment).
// The getter reads the record when called; the setter reads it again, changes the one field and
// hands the whole record to the record's edit, so a row never writes back values it read earlier.

#include <functional>
#include <string>
#include <utility>

#include "Vexelo/Editor/Inspector/InspectorCard.h"

namespace vexelo {

template <class Record>
struct InspectorRecord {
    // The record as the project holds it now.
    std::function<Record()> read;
    // The one edit that stores a changed copy of it.
    std::function<InspectorEdit(Record)> edit;

    template <class Value>
    InspectorEdit editing(Value Record::*field, Value value) const {
        Record record = read();
        record.*field = std::move(value);
        return edit(std::move(record));
    }
};

// A slider of one number of the record; `valueText` shows it (the percentage when not given).
template <class Record>
InspectorSlider inspectorFieldSlider(const InspectorRecord<Record>& record, double Record::*field,
                                     double minimum, double maximum,
                                     std::function<std::string(double)> valueText = {}) {
    InspectorSlider slider;
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.value = [read = record.read, field] { return read().*field; };
    if (valueText)
        slider.valueText = [read = record.read, field, text = std::move(valueText)] {
            return text(read().*field);
        };
    slider.edit = [record, field](double value) { return record.editing(field, value); };
    return slider;
}

// A switch of one flag of the record, in the look `toggle` gives (its getter and setter are set
// here).
template <class Record>
InspectorToggle inspectorFieldToggle(const InspectorRecord<Record>& record, bool Record::*field,
                                     InspectorToggle toggle) {
    toggle.isOn = [read = record.read, field] { return read().*field; };
    toggle.edit = [record, field](bool on) { return record.editing(field, on); };
    return toggle;
}

}  // namespace vexelo
