#pragma once
// Drops every copy made for the current input.
void fuzz_shelf_release();
