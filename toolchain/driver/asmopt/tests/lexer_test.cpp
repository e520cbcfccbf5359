// The instruction table and name hash, the lexer, the operand parser and
// instruction nodes with their operand lists, in-process.
#include <cstring>

#include "inprocess.h"

using namespace kzasmopt;

namespace {

// A compact picture of an operand tree: kind letters, values and children.
std::string shape(const q_operand* o) {
  if (!o) return "-";
  std::string s;
  switch (o->kind) {
    case Q_OP_GREG:
    case Q_OP_DREG: s = q_register_name(static_cast<int>(o->v.num)); break;
    case Q_OP_NEG:
    case Q_OP_DEC:
    case Q_OP_HEX:
    case Q_OP_OCT: s = std::to_string(o->kind) + ":" + std::to_string(o->v.num); break;
    case Q_OP_SYMBOL: s = std::string("sym:") + o->v.text; break;
    case Q_OP_LITERAL: s = std::string("lit:") + o->v.text; break;
    case Q_OP_MEMORY: s = "mem" + std::to_string(o->v.num); break;
    case Q_OP_REGLIST: s = "list"; break;
    case Q_OP_SUM: s = "sum"; break;
    case Q_OP_NEGATE: s = "neg"; break;
    case Q_OP_HI: s = "hi"; break;
    case Q_OP_LO: s = "lo"; break;
    case Q_OP_SIZEOF: s = "sizeof"; break;
    case Q_OP_LOC: s = "$"; break;
    default: s = "?" + std::to_string(o->kind);
  }
  if (o->left || o->right) s += "(" + shape(o->left) + (o->right ? "," + shape(o->right) : "") + ")";
  return s;
}

class Operands : public asmopt_test::InProcess {
 protected:
  // The operand tree of text, or the syntax error's message.
  std::string parse(const std::string& text) {
    q_cursor c = line(text);
    q_operand* op = nullptr;
    if (ends([&] { op = q_make_operand_node(nullptr, c, Q_OF_SRC1); }) >= 0) return said();
    return shape(op);
  }
};

TEST_F(Operands, FormsAndErrors) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"#sym-4", "sum(sym:sym,4:-4)"},
      {"#-(a+b)", "neg(sum(sym:a,sym:b))"},
      {"#HI sym+1", "sum(hi(sym:sym),5:1)"},
      {"-4", "4:-4"},
      {"#-0", "5:0"},
      {"#0x10", "6:16"},
      {"#H'1F", "6:31"},
      {"#017", "7:15"},
      {"#R4+sym", "sum(R4,sym:sym)"},
      {"#sym+R4", "sum(R4,sym:sym)"},
      {"#SIZEOF x", "sizeof(sym:x)"},
      {"@(R14, -8)", "mem5(sum(FP,4:-8))"},
      {"@(R14,0)", "mem5(sum(FP,5:0))"},
      {"@R15+", "mem33(SP)"},
      {"@-R15", "mem17(SP)"},
      {"@(R13, R5)", "mem2(sum(R13,R5))"},
      {"@R4", "mem1(R4)"},
      {"@(R4)", "mem1(R4)"},
      {"@0x100", "mem4(6:256)"},
      {"@(-8)", "mem4(4:-8)"},
      {"@-0", "mem4(5:0)"},
      {"@_var+4", "mem8(sym:_var+4)"},
      {"@(_var)", "mem8(sym:_var)"},
      {"@-_var", "mem8(neg(sym:_var))"},
      {"@(R14, _off)", "mem9(sum(FP,sym:_off))"},
      {"@(R14, -_off)", "mem9(sum(FP,neg(sym:_off)))"},
      {"(R4-R7, R9)", "list(R4(R5(R6(R7(R9)))))"},
      {"(FP, RP)", "list(FP(RP))"},
      {"sp", "SP"},
      {"MDL", "MDL"},
      {"'a'", "lit:'a'"},
      {"$", "$"},
      {"_label", "sym:_label"},
      {"#- -1", "\"<stdin>\", line 1: syntax error: illegal operator: #- -1\n"},
      {"#1+HI sym", "\"<stdin>\", line 1: syntax error: illegal operator: #1+HI sym\n"},
      {"(-R4)", "\"<stdin>\", line 1: syntax error: illegal RegList syntax: (-R4)\n"},
      {"()", "\"<stdin>\", line 1: syntax error: illegal RegList syntax: ()\n"},
      {"(R4, 5)", "\"<stdin>\", line 1: syntax error: illegal RegList syntax: (R4, 5)\n"},
      {"@(R14, -8", "\"<stdin>\", line 1: syntax error: illegal memory syntax: @(R14, -8\n"},
      {"@#4", "\"<stdin>\", line 1: syntax error: illegal memory syntax: @#4\n"},
      {"R1 R2", "\"<stdin>\", line 1: syntax error: illegal operand syntax: R1 R2\n"},
      {"=", "\"<stdin>\", line 1: syntax error: illegal operand syntax: =\n"},
      {"#1)", "\"<stdin>\", line 1: syntax error: illegal operator: #1)\n"},
      {"%x", "\"<stdin>\", line 1: syntax error: illegal symbol syntax: %x\n"},
      {"R23", "Internal Error at BE3@q_mkdag.c@q_get_register_no()"},
  };
  for (const Case& c : cases) {
    fresh();
    const std::string got = parse(c.text);
    if (std::strncmp(c.expect, "Internal", 8) == 0) {
      EXPECT_EQ(got.rfind(c.expect, 0), 0u) << c.text << ": " << got;
      EXPECT_NE(got.find("/* illegal register name */\n               in @1\nR23\n"), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, c.expect) << c.text;
    }
  }
}

TEST_F(Operands, NumbersAndTokens) {
  // "08" is the decimal 0 and then the decimal 8.
  q_cursor c = line("08");
  q_token t;
  EXPECT_EQ(q_next_operand_token(c, t), Q_TK_DEC);
  EXPECT_EQ(std::string(t.p, t.n), "0");
  EXPECT_EQ(q_next_operand_token(c, t), Q_TK_DEC);
  EXPECT_EQ(std::string(t.p, t.n), "8");
  EXPECT_EQ(q_number_value("0x1f", 4), 31u);
  EXPECT_EQ(q_number_value("Q'17", 4), 15u);
  EXPECT_EQ(q_number_value("017", 3), 15u);
  EXPECT_EQ(q_number_value("12ab", 4), 12u);
  EXPECT_EQ(q_number_value("4294967297", 10), 1u);
  // Register shapes; HI, LO and SIZEOF in any case.
  struct Tok {
    const char* text;
    int type;
  } toks[] = {{"r15", Q_TK_REGISTER}, {"Ac", Q_TK_REGISTER}, {"TBR", Q_TK_REGISTER}, {"R1x", Q_TK_WORD},
              {"hi", Q_TK_HI}, {"Lo", Q_TK_LO}, {"sizeof", Q_TK_SIZEOF}, {"MDX", Q_TK_WORD},
              {"x:", Q_TK_LABEL}, {"H'FF", Q_TK_HEX}, {"\"a;b\"", Q_TK_STRING}};
  for (const Tok& k : toks) {
    q_cursor d = line(k.text);
    EXPECT_EQ(q_next_operand_token(d, t), k.type) << k.text;
  }
}

TEST_F(Operands, LongLineIsOneLine) {
  std::string text(10000, 'x');
  text = "\tNOP\t; " + text + "\n\tNOP\n";
  g_q.input.assign(text.begin(), text.end());
  ASSERT_TRUE(q_read_line());
  EXPECT_EQ(g_q.cur_line.n, 10008u);
  EXPECT_EQ(g_q.lineno, 1u);
  ASSERT_TRUE(q_read_line());
  EXPECT_EQ(g_q.lineno, 2u);
  EXPECT_FALSE(q_read_line());
}

using Table = asmopt_test::InProcess;

TEST_F(Table, RowsHashAndTwins) {
  EXPECT_EQ(Q_ROWS, 252);
  EXPECT_EQ(q_instruction_table[0].name[0], '\0');
  EXPECT_EQ(q_instruction_table[Q_END].name, nullptr);
  for (uint16_t id = 1; id < Q_END; ++id) EXPECT_EQ(q_instruction_table[id].id, id);
  EXPECT_EQ(q_hash("ADD"), (65u + 68u * 256u + 68u * 65536u) % 641u);
  // Characters are signed bytes, shifted by 0, 8, 16, 24, 0, ... bits.
  EXPECT_EQ(q_hash("\xff"), static_cast<uint32_t>(-1) % 641u);
  EXPECT_EQ(q_hash("ABCDE"), (65u + (66u << 8) + (67u << 16) + (68u << 24) + 69u) % 641u);
  EXPECT_EQ(q_lookup("add"), nullptr);
  ASSERT_NE(q_lookup("ADD"), nullptr);
  EXPECT_EQ(q_lookup("ADD")->kind, 1);
  const q_insn_entry& beq20 = q_row(Q_BEQ20);
  EXPECT_STREQ(q_row(beq20.counterpart).name, "BEQ20:D");
  EXPECT_STREQ(q_row(beq20.inverse).name, "BNE20");
  EXPECT_STREQ(q_row(q_row(Q_BEQ20_D).inverse).name, "BNE20:D");
  EXPECT_STREQ(q_row(q_row(Q_PBGE32_D).inverse).name, "PBLT32:D");
  EXPECT_STREQ(q_row(q_row(Q_ADDN).counterpart).name, "ADD");
  EXPECT_EQ(q_row(Q_ADD).pair, 1);
  EXPECT_EQ(q_row(Q_BRA32).pair, 2);
  // Every conditional branch has an inverse whose inverse is itself; the
  // table's own masks hold for the families.
  for (uint16_t id = 1; id < Q_END; ++id) {
    const q_insn_entry& r = q_row(id);
    if (q_all(r.kind, Q_KW_COND_BRANCH)) {
      ASSERT_NE(r.inverse, Q_NONE) << r.name;
      EXPECT_EQ(q_row(r.inverse).inverse, id) << r.name;
      EXPECT_EQ(q_row(r.inverse).size, r.size) << r.name;
    }
    if (r.counterpart) {
      EXPECT_EQ(q_row(r.counterpart).counterpart, id) << r.name;
    }
    if (q_all(r.kind, Q_KW_DELAYED)) {
      EXPECT_TRUE(r.cls & Q_C_D) << r.name;
    }
  }
  EXPECT_TRUE(q_all(q_row(Q_BRA20).kind, Q_KW_BRA));
  EXPECT_TRUE(q_all(q_row(Q_PCALL32_D).kind, Q_KW_CALL | Q_KF_DELAYED));
  EXPECT_TRUE(q_all(q_row(Q_JMP).kind, Q_KW_JMP));
  EXPECT_TRUE(q_all(q_row(Q_RET_D).kind, Q_KW_RETURN | Q_KF_DELAYED));
  EXPECT_EQ(q_row(Q_PSEUDO).kind, Q_K_PSEUDO);
  // Only R8 to R11 survive a call.
  for (int r = 0; r < Q_NO_REGISTER; ++r)
    EXPECT_EQ(q_register_table[r].flags, r >= 8 && r <= 11 ? Q_RF_KEPT : Q_RF_CHANGED) << r;
  q_set_load_cycles(3);
  EXPECT_EQ(q_cycles(Q_LDUB), 3u);
  EXPECT_EQ(q_cycles(Q_ST), 1u);
}

TEST_F(Table, SymbolsNeverHideMnemonics) {
  q_symbol s{};
  s.name = "ADD";
  q_enter_symbol(&s);
  EXPECT_EQ(q_lookup_instruction("ADD")->id, Q_ADD);
  EXPECT_EQ(q_lookup_symbol("ADD"), &s);
  q_symbol t{};
  t.name = "ADD";
  q_enter_symbol(&t);
  EXPECT_EQ(q_lookup_symbol("ADD"), &t);  // the newest first
}

TEST_F(Table, NodeMemory) {
  void* a = n_alloc(24);
  std::memset(a, 0x55, 24);
  n_free(a, 24);
  void* b = n_alloc(24);
  EXPECT_EQ(a, b);
  EXPECT_EQ(static_cast<unsigned char*>(b)[23], 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(void*), 0u);
  char* small = static_cast<char*>(n_alloc(2));
  small[0] = 'x';
  n_free(small, 2);
  EXPECT_EQ(small[0], 0);
  EXPECT_NE(n_alloc(2), static_cast<void*>(small));
  g_q.opt.reuse_memory = false;
  void* c = n_alloc(24);
  n_free(c, 24);
  EXPECT_NE(n_alloc(24), c);
  EXPECT_EQ(ends([] { n_free(nullptr, 8); }), 16);
  EXPECT_EQ(said().rfind("Internal Error at BE3@n_alloc.c@n_free()@", 0), 0u) << said();
  EXPECT_NE(said().find(" /*Heap area address is NULL.*/\n               in @0\n\n"), std::string::npos) << said();
}

class Nodes : public asmopt_test::InProcess {
 protected:
  // The node of one statement line.
  q_dag_node* node(const std::string& text) {
    q_cursor c = line(text);
    q_token t;
    std::string word;
    while (q_next_statement_token(c, t, word) == Q_TK_BLANKS) {
    }
    const q_insn_entry* row = word[0] == '.' ? &q_row(Q_PSEUDO) : q_lookup_instruction(word.c_str());
    EXPECT_NE(row, nullptr) << text;
    return q_make_instruction_node(*row, c);
  }
  static std::string list(const q_operand* o) {
    std::string s;
    for (; o; o = o->next) s += (s.empty() ? "" : " ") + shape(o) + ((o->flags & Q_OF_IMPLICIT) ? "*" : "");
    return s.empty() ? "-" : s;
  }
  static std::string lists(const q_dag_node* n) { return list(n->src1) + " | " + list(n->src2) + " | " + list(n->dest); }
};

TEST_F(Nodes, OperandListsAndImplicitOperands) {
  struct Case {
    const char* text;
    const char* lists;
    uint32_t kind;
    uint32_t flags_set, flags_clear;
  } cases[] = {
      {"\tADD\tR1, R2\t; sum", "R2 | R1 | R2", 0x8, 0x20, 0x800},
      {"\tLD\t@R15+, R3", "mem33(SP) | - | R3 SP*", 0xC, 0x820, 0},
      {"\tLD\t@R15+, PS", "mem33(SP) | - | PS SP*", 0xC, 0x800, 0x20},
      {"\tCALL\t@R5", "R5 | - | RP*", 0x534, 0x800, 0},
      {"\tCALL:D\t@R5", "R5 | - | RP*", 0x2534, 0x810, 0},
      {"\tCALL\t_f", "sym:_f | - | RP*", 0x934, 0x800, 0},
      {"\tJMP\t@R12", "R12 | - | -", 0x4B4, 0, 0x8},
      {"\tMUL\tR4, R5", "R5 | R4 | MDH(MDL)*", 0x8, 0x800, 0},
      {"\tDIV1\tR4", "MDH(MDL)* | R4 | MDH(MDL)*", 0x8, 0x820, 0},
      {"\tENTER\t#8", "5:8 | FP(SP)* | FP(SP)*", 0x8, 0x800, 0},
      {"\tINT\t#64", "5:64 | SSP* PS* TBR* | PS*", 0x534, 0x800, 0},
      {"\tRET", "RP* | - | -", 0x234, 0x808, 0},
      {"\tSTM\t(R8-R11)", "- | SP* | list(R8(R9(R10(R11)))) SP*", 0x8, 0x800, 0},
      {"\tAND\tR1, R2", "R2 | R1 | R2", 0x8, 0x20, 0},
      {"\tAND\tR1, @R2", "mem1(R2) | R1 | mem1(R2)", 0x8, 0, 0x20},
      {"\tLDI\t#255, R4", "5:255 | - | R4", 0x8, 0x20, 0},
      {"\tLDI\t#256, R4", "5:256 | - | R4", 0x8, 0, 0x20},
      {"\tDMOV\t@0x40, R13", "mem4(6:64) | - | R13", 0x8, 0x20, 0},
      {"\tNOP", "- | - | -", 0x4, 0x20, 0},
      {"\t.section code, code, align=2", "lit:code, code, align=2 | - | -", 0x3, 0, 0},
      {"\tBEQ20\tL_8, R12", "sym:L_8 | - | R12", 0x8D4, 0x8, 0},
  };
  for (const Case& c : cases) {
    fresh();
    q_dag_node* n = node(c.text);
    EXPECT_EQ(lists(n), c.lists) << c.text;
    EXPECT_EQ(n->kind, c.kind) << c.text;
    EXPECT_EQ(n->flags & c.flags_set, c.flags_set) << c.text;
    EXPECT_EQ(n->flags & c.flags_clear, 0u) << c.text;
  }
  fresh();
  // The destination of ADD is a copy, flagged as destination.
  q_dag_node* add = node("\tADD\tR1, R2");
  EXPECT_NE(add->dest, add->src1);
  EXPECT_EQ(add->dest->flags & (Q_OF_DEST | Q_OF_SRC1), Q_OF_DEST);
  EXPECT_EQ(std::string(add->optext.p, add->optext.n), "R1, R2");
}

TEST_F(Nodes, InterfaceComments) {
  struct Case {
    const char* text;
    uint8_t mark;
  } cases[] = {
      {";-------begin of function _main\n", Q_MK_FUNCTION}, {";-------begin of branch table\n", Q_MK_TABLE_START},
      {";-------begin of asm block\n", Q_MK_REGION_START}, {";-------end of branch table\n", Q_MK_TABLE_END},
      {";-------end of asm block\n", Q_MK_REGION_END},     {";-------table jump\n", Q_MK_TABLE_JUMP},
      {";-------volatile\n", Q_MK_VOLATILE},               {";-------clean access\n", Q_MK_NOALIAS},
      {";------ six dashes\n", 0},                         {";-------x other\n", 0},
      {"; plain comment\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(q_interface_mark(c.text, static_cast<uint32_t>(std::strlen(c.text))), c.mark) << c.text;
}

TEST_F(Nodes, LatencyOfTheCycleComments) {
  struct Case {
    const char* text;
    uint32_t cycles;
  } cases[] = {{"\tAND\tR1, R2", 1}, {"\tAND\tR1, @R2", 3}, {"\tLDI\t#-128, R1", 1}, {"\tLDI\t#256, R1", 2},
               {"\tLDI\t#0x100000, R1", 3}, {"\tLDI\t#_x, R1", 3}, {"\tDIV\tR4", 36}, {"\tLD\t@R4, R5", 1}};
  for (const Case& c : cases) EXPECT_EQ(q_latency(node(c.text)), c.cycles) << c.text;
}

}  // namespace
