#pragma once

// Makes the file list reachable by assistive technology as a list whose children are its
// rows: each row is a list item named by its file, selectable, and marked selected, focused
// and off-screen as it is. Rows are made only when asked for. Safe to call more than once.
void InstallFileListAccessibility();
