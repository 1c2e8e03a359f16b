// A module's entry and key come from its code library; this file only gives the module a source.
