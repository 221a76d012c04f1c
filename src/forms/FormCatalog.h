#pragma once
// The application forms by kind: each kind's design table and rules. A kind whose form is not
// built has neither.
struct FormDesign;
struct FormRules;

const FormDesign* FormDesignOfKind(int kind);
const FormRules* FormRulesOfKind(int kind);
