#pragma once
// The main window and the dialogs that live for the whole run, created in this order
// (each in the language the main window chose) and stored in their globals.
void createProgramForms();
// Deletes the dialogs, then the main window, which deletes the database.
void destroyProgramForms();
