// The assembler's option table: one row per option, in help-listing order.
// Texts are two-language texts (English, the byte 0x01, Japanese).
#include "kzasm/cpu_options.h"
#include "kzasm/options.h"

namespace kzasm {

namespace {

constexpr uint8_t G1 = kCapGroupOrdinary;
constexpr uint8_t G2 = kCapGroupPreproc;
constexpr uint8_t G8 = kCapGroupSnap;
constexpr uint8_t G16 = kCapGroupHidden;

constexpr CapRangeRule kPageLines[] = {{1, 0, 0}, {2, 20, 255}, {0, 0, 0}};
constexpr CapRangeRule kPageWidth[] = {{2, 80, 1023}, {0, 0, 0}};
constexpr CapRangeRule kObjWidth[] = {{2, 14, 46}, {0, 0, 0}};
constexpr CapRangeRule kTab[] = {{2, 0, 32}, {0, 0, 0}};
constexpr CapRangeRule kOptLevel[] = {{2, 0, 2}, {0, 0, 0}};
constexpr CapRangeRule kFpu[] = {{2, 0, 15}, {0, 0, 0}};
constexpr CapRangeRule kAlign[] = {{1, 2, 0}, {1, 4, 0}, {1, 8, 0}, {1, 16, 0}, {0, 0, 0}};
constexpr CapRangeRule kWarn[] = {{2, 0, 3}, {0, 2, 0}};
constexpr CapRangeRule kBraMode[] = {{2, 0, 1}, {0, 1, 0}};
constexpr CapRangeRule kFixed[] = {{2, 0, 31}, {0, 16, 0}};
constexpr CapRangeRule kHso[] = {{1, 16, 0}, {1, 32, 0}, {0, 16, 0}};
constexpr CapRangeRule kWidth[] = {{1, 16, 0}, {1, 32, 0}, {0, 0, 0}};

constexpr CapKeyword kOnOff[] = {{"ON", 1}, {"OFF", 0}, {nullptr, 0}};
constexpr CapKeyword kExpand[] = {{"OFF", 0}, {"ON", 1}, {"OBJ", 2}, {nullptr, 0}};
constexpr CapKeyword kChip[] = {{"NONE", 0}, {"RETI", 1}, {"ALL", 100}, {nullptr, 0}};
constexpr CapKeyword kMsgCode[] = {{"ASCII", 0}, {"SJIS", 1}, {"EUC", 2}, {nullptr, 0}};
constexpr CapKeyword kKanji[] = {{"SJIS", 1}, {"EUC", 2}, {nullptr, 0}};

constexpr const char* kFile = " filename\001 ファイル名";
constexpr const char* kOnOffArg = " {ON|OFF}";
constexpr const char* kNoOutput = "no output\001出力しない";
constexpr const char* kNoDisplay = "no display\001表示しない";

// Row builders, so that each row reads like the option it declares.
constexpr CapOptionEntry row(const char* name, uint8_t kind, uint8_t number, uint8_t group,
                             uint32_t defval, CapHandler handler, const char* arg,
                             const char* desc, const char* def = nullptr,
                             const CapRangeRule* ranges = nullptr,
                             const CapKeyword* keywords = nullptr, uint8_t immediate = 0) {
  return {name, immediate, kind, number, group, defval, ranges, keywords, handler, arg, desc, def};
}
constexpr CapOptionEntry heading(const char* text, uint8_t group = G1) {
  return {"", 0, CAP_HEADING, 0, group, 0, nullptr, nullptr, nullptr, text, nullptr, nullptr};
}
constexpr CapOptionEntry onoff(const char* name, uint8_t number, uint8_t group, uint32_t defval,
                               const char* desc, const char* def) {
  return row(name, CAP_KEY, number, group, defval, OPTkeyword, kOnOffArg, desc, def, nullptr, kOnOff);
}
constexpr CapOptionEntry snap(const char* name, uint8_t number, uint32_t defval = 0) {
  return row(name, CAP_NUM, number, G8, defval, OPTnumber, nullptr, nullptr);
}

}  // namespace

const CapOptionEntry kAsmOptionTable[] = {
    {"", 0, CAP_USAGE, 0, G1, 0, nullptr, nullptr, nullptr,
     "objasm [-option ...] filename\001objasm [-オプション ...] ファイル名", nullptr, nullptr},

    heading("object & debug options\001オブジェクト・デバッグオプション"),
    row("o", CAP_STR_OPT, kOptObjectName, G1, kOptObjectOutput, OPTstring, kFile,
        "specificaion of object file name\001オブジェクトファイル名の指定", "outputs\001出力する"),
    row("Xo", CAP_SWITCH, 0, G1, 0, OPTno_object, nullptr,
        "object file is not made\001オブジェクトファイルを作成しない"),
    row("g", CAP_SWITCH, kOptDebugInfo, G1, 0, OPTswitch, nullptr,
        "debugging information output\001デバッグ情報の出力", kNoOutput),
    row("Xg", CAP_SWITCH, 0, G1, 0, OPTreset_n<kOptDebugInfo>, nullptr,
        "cancellation of debugging information output\001デバッグ情報出力の取り消し"),

    heading("listing options\001リストオプション"),
    row("l", CAP_SWITCH, kOptList, G1, 0, OPTswitch, nullptr,
        "list file output\001リストファイルの出力", kNoOutput),
    row("lf", CAP_STR, kOptListName, G1, 0, OPTstring, kFile,
        "list file output (file name specification)\001リストファイルの出力(ファイル名指定)"),
    row("Xl", CAP_SWITCH, 0, G1, 0, OPTno_list, nullptr,
        "cancellation of list file output\001リストファイル出力の取り消し"),
    row("Xlf", CAP_SWITCH, 0, G16, 0, OPTno_list, nullptr,
        "list file output cancellation\001リストファイル出力の取り消し"),
    row("pl", CAP_NUM, kOptPageLines, G1, 60, OPTnumber, " {0|20-255}",
        "the number of lines of list in clause 1\0011ページのリスト行数", "60", kPageLines),
    row("Xpl", CAP_SWITCH, 0, G16, 0, OPTreset_n<kOptPageLines>, nullptr,
        "the number of lines of the list on page 1 are returned to default"
        "\0011ページのリスト行数を初期値に戻す"),
    row("pw", CAP_NUM, kOptPageWidth, G1, 100, OPTnumber, " {80-1023}",
        "number of characters of widths of list\001リストの1行の文字数", "100", kPageWidth),
    row("Xpw", CAP_SWITCH, 0, G16, 0, OPTreset_n<kOptPageWidth>, nullptr,
        "the number of characters of widths of the list is returned to default"
        "\001リストの1行の文字数を初期値に戻す"),
    onoff("linf", kOptListInfo, G1, 1, "information list output\001情報リストの出力", "ON"),
    onoff("lsrc", kOptListSource, G1, 1, "source list output\001ソースリストの出力", "ON"),
    onoff("lsec", kOptListSection, G1, 1, "section list output\001セクションリストの出力", "ON"),
    onoff("lcros", kOptListCross, G1, 0,
          "crossing reference list output\001クロスリファレンスリストの出力", "OFF"),
    onoff("linc", kOptListInclude, G1, 1,
          "include file list output\001インクルードファイルのリスト出力", "ON"),
    row("lexp", CAP_KEY, kOptListExpand, G1, 2, OPTkeyword, " {ON|OFF|OBJ}",
        "macro expansion list output\001マクロ展開のリスト出力", "OBJ", nullptr, kExpand),
    onoff("llittle", kOptListLittle, G16, 0,
          "little endian form list output\001リトルエンディアン形式のリスト出力", "OFF:big"),
    onoff("llline", kOptListLline, G16, 1, "LLINE column output\001LLINE欄の出力", "ON"),
    onoff("llnest", kOptListLnest, G16, 1,
          "output of nest number column of LLINE column\001LLINE欄のネスト番号の出力", "ON"),
    onoff("lsline", kOptListSline, G16, 0, "SLINE column output\001SLINE欄の出力", "OFF"),
    onoff("lfn", kOptListFn, G16, 0, "FN column (file number) output\001FN欄(ファイル番号)の出力",
          "OFF"),
    onoff("lfnx", kOptListFnx, G16, 0,
          "the FN column is changed into the file name initial output"
          "\001FN欄をファイル名の頭文字で出力",
          "OFF"),
    onoff("lsn", kOptListSn, G16, 1, "SN column (section name) output\001SN欄(セクション名)の出力",
          "ON"),
    onoff("lsnx", kOptListSnx, G16, 0,
          "the SN column is changed into the section number output\001SN欄をセクション番号で出力",
          "OFF"),
    row("lobjwid", CAP_NUM, kOptListObjWidth, G16, 29, OPTnumber, " {14-46}",
        "width of part OBJ of list (Number of display character difits)"
        "\001リストのOBJ部の幅(表示桁数)",
        "29", kObjWidth),
    row("tab", CAP_NUM, kOptTab, G1, 8, OPTnumber, " {0-32}", "setting of tab\001タブの設定", "8",
        kTab),

    heading("pre-processor options\001プリプロセッサオプション"),
    row("p", CAP_SWITCH, kOptNoPreproc, G2, 0, OPTpreproc, nullptr,
        "pre-processor is not started\001プリプロセッサを起動しない", "starts\001起動する"),
    row("Xp", CAP_SWITCH, kOptNoPreproc, G16, 0, OPTno_preproc, nullptr,
        "cancellation of pre-processor control\001プリプロセッサ制御の取り消し"),
    row("P", CAP_SWITCH, kOptPreprocOnly, G2, 0, OPTpreproc, nullptr,
        "start only of pre-processor\001プリプロセッサのみ起動"),
    row("XP", CAP_SWITCH, kOptPreprocOnly, G16, 0, OPTno_preproc, nullptr,
        "it is a cancellation as for the start only of pre-processor"
        "\001プリプロセッサのみ起動の取り消し"),
    row("Pf", CAP_STR, kOptPreprocFile, G2, 0, OPTpreproc_file, kFile,
        "start only of pre-processor (file name specification)"
        "\001プリプロセッサのみ起動(ファイル名指定)"),
    row("XPf", CAP_SWITCH, 0, G16, 0, OPTno_preproc, nullptr,
        "it is a cancellation as for the start only pre-processcor"
        "\001プリプロセッサのみ起動の取り消し"),
    row("D", CAP_DEFINE, kOptDefine, G2, 0, OPTdefine, " name[=def]\001 名前[=定義]",
        "specification of macro name\001マクロ名の指定"),
    row("U", CAP_SYMBOL, kOptUndef, G2, 0, OPTundefine, " name\001 名前",
        "cancellation of macro name\001マクロ名の取り消し"),
    row("undef", CAP_SWITCH, kOptUndefAll, G16, 0, OPTswitch, nullptr,
        "deletion of all macro define value\001全マクロ定義値の削除"),
    row("I", CAP_STR, kOptInclude, G2, 0, OPTinclude, " path\001 パス",
        "specification of passing include\001インクルードパスの指定"),
    row("H", CAP_SWITCH, kOptShowInclude, G2, 0, OPTswitch, nullptr,
        "include passing is display\001インクルードパスの表示", kNoDisplay),
    row("@Hf", CAP_STR, kOptIncludeFile, G16, 0, OPTstring, kFile,
        "include passing file output (file name specification)"
        "\001インクルードパスのファイル出力(ファイル名指定)"),
    row("C", CAP_SWITCH, kOptKeepComments, G2, 0, OPTswitch, nullptr,
        "the comment is left for pre-processor output\001プリプロセッサ出力にコメントを残す",
        "no leave\001残さない"),

    heading("target options\001ターゲットオプション"),
    row("O", CAP_NUM_OPT, 0, G1, 0, CPUopt_level, " [0-2]",
        "specification of the best code check level\001最適コードチェックレベルの指定", "0",
        kOptLevel),
    row("XOoutmsg", CAP_SWITCH, 0, G16, 0, CPUopt_no_outmsg, nullptr,
        "warning put out to the line by which the optimization processing is executed is "
        "controlled\001最適化処理を行った行への警告出力を抑止する"),
    row("XOforward", CAP_SWITCH, 0, G16, 0, CPUopt_no_forward, nullptr,
        "branch optimaization is controlled\001分岐最適化を抑止する"),
    row("hazard", CAP_SWITCH, 0, G16, 0, CPUopt_hazard, nullptr,
        "register hazard is detected\001レジスタハザードを検出する", "NO"),
    row("_chip", CAP_KEY, 0, G16, 1, CPUopt_chip, " RETI",
        "chip trouble evasion option\001チップ不具合回避オプション", nullptr, nullptr, kChip),
    row("_CODETOP", CAP_SYMBOL, 0, G16, 0, CPUopt_codetop, " symbol\001 シンボル",
        "Set top label of 'CODE' sectiot\001'CODE'セクションの先頭ラベルの設定", "__CODE_TOP"),
    row("_PICREG", CAP_SYMBOL, 0, G16, 0, CPUopt_picreg, " regster\001 レジスタ",
        "Set base register of PIC\001PICのベースレジスタの設定", "R11"),
    row("FPU", CAP_NUM_OPT, 0, G1, 0, CPUopt_fpu, " [0-15]",
        "FPU channel number specification\001FPUチャネル番号の指定", "0", kFpu),
    row("XFPU", CAP_SWITCH, 0, G1, 0, CPUopt_no_fpu, nullptr,
        "FPU none specification\001FPUなしの指定", "FPU none\001FPUなし"),

    heading("other options\001その他のオプション"),
    row("x", CAP_XDEFOPT, 0, G16, 0, nullptr, nullptr,
        "cancellation of default option file\001デフォルトオプションファイルの取り消し"),
    row("Xdof", CAP_XDEFOPT, 0, G1, 0, nullptr, nullptr,
        "cancellation of default option file\001デフォルトオプションファイルの取り消し"),
    row("f", CAP_OPTFILE, 0, G1, 0, OPToptfile, kFile,
        "specification of option file\001オプションファイルの指定"),
    row("Xf", CAP_XOPTFILES, 0, G16, 0, nullptr, nullptr,
        "cancellation of all option files\001全オプションファイルの取り消し"),
    row("W", CAP_STR, 0, G16, 0, OPTworkdir, " dir\001 ディレクトリ",
        "specification of directory for work file\001作業ファイル用ディレクトリの指定"),
    row("XW", CAP_SWITCH, 0, G16, 0, OPTworkdir_reset, nullptr,
        "the directory passing for the work file is returned to the default directory passing"
        "\001作業ファイル用ディレクトリを初期値に戻す"),
    row("mfquit", CAP_SWITCH, kOptNoFileNames, G16, 0, OPTswitch, nullptr,
        "quit file name in OBJ file\001OBJファイルにファイル名を出力しない"),
    onoff("mtopop", kOptTopOperation, G16, 0,
          "permission of the first column instruction description\0011カラム目からの命令記述の許可",
          "OFF"),
    onoff("mnotop", kOptNotOperator, G16, 1,
          "switch of comment and operation of '!'\nON:operator  OFF:comment"
          "\001'!'のコメントと演算子の切り替え\nON:演算子  OFF:コメント",
          "ON"),
    onoff("mmultiop", kOptMultiOp, G16, 0,
          "switch of comment and description of multiple instructions of ';'\n"
          "ON:multiple instructions  OFF:comment"
          "\001';'のコメントと複数命令記述の切り替え\nON:複数命令  OFF:コメント",
          "OFF"),
    row("mblimit", CAP_NUM, kOptDatabLimit, G16, 0x100000, OPTnumber, " n",
        "limitation od datab directive\001datab指令の上限", "0x100000"),
    onoff("msymundef", kOptSymUndefError, G16, 1,
          "an undefined symbol makes an error\nON:error  OFF:not error"
          "\001未定義シンボルをエラーにする\nON:エラー  OFF:エラーにしない",
          "ON"),
    row("mdefsec", CAP_SYMBOL, kOptDefaultSection, G16, 0, OPTstring, " section-name\001 セクション名",
        "specification of default section name\001デフォルトセクション名の指定", "CODE"),
    row("mdefalign", CAP_NUM, kOptDefaultAlign, G16, 2, OPTnumber, " {2|4|8|16}",
        "setting default ALIGN value\001デフォルトALIGN値の設定", "2", kAlign),
    onoff("mchkalign", kOptCheckAlign, G16, 1, "Check alignment\001アラインメントのチェック", "ON"),
    onoff("mpack", kOptPack, G16, 0,
          "packing data of data definition directive\001データ定義指令のデータを詰める", "OFF"),
    row("e", CAP_KEY, kOptMsgCode, G16, 0, OPTmsgcode, " {ASCII|SJIS|EUC}",
        "display form of error message\001エラーメッセージの表示形式", nullptr, nullptr, kMsgCode, 1),
    row("w", CAP_NUM_OPT, kOptWarningLevel, G1, 2, OPTnumber, " [0-3]",
        "level specification of warning message display\001警告メッセージ表示レベルの指定", "2",
        kWarn),
    row("XUDSW", CAP_SWITCH, kOptNoUndefWarning, G1, 0, OPTswitch, nullptr,
        "Prohibit to output warning message when undefined symbol is referenced."
        "\001未定義シンボル参照時の警告メッセージ出力を禁止する",
        "arrow to output message\001出力する"),
    row("UDSW", CAP_SWITCH, 0, G1, 0, OPTreset_n<kOptNoUndefWarning>, nullptr,
        "Arrow to output warning message when undefined symbol is referenced."
        "\001未定義シンボル参照時の警告メッセージ出力を許可する"),
    row("name", CAP_STR, kOptModuleName, G1, 0, OPTstring, " module-name\001 モジュール名",
        "specification of module name\001モジュール名の指定"),
    row("V", CAP_SWITCH, kOptBanner, G1, 0, OPTswitch, nullptr,
        "opening message display\001オープニングメッセージの表示", kNoDisplay),
    row("@V", CAP_SWITCH, kOptBannerLibs, G16, 0, OPTswitch, nullptr,
        "opening message display with library version"
        "\001ライブラリバージョン付きオープニングメッセージの表示",
        kNoDisplay),
    row("XV", CAP_SWITCH, 0, G1, 0, OPTreset_banner, nullptr,
        "cancellation of opening message display\001オープニングメッセージ表示の取り消し"),
    row("help", CAP_SWITCH, kOptHelp, G1, 0, OPTswitch, nullptr,
        "help message display\001ヘルプメッセージの表示", kNoDisplay),
    row("HELP", CAP_SWITCH, kOptHelpAll, G16, 0, OPTswitch, nullptr,
        "help message display (the concealment option is display)"
        "\001ヘルプメッセージの表示(隠しオプションも表示)",
        kNoDisplay),
    row("cwno", CAP_SWITCH, kOptWarnStatus, G1, 0, OPTswitch, nullptr,
        "specification of closed warning number\001警告を終了コードに反映する", "0"),
    row("Xcwno", CAP_SWITCH, kOptWarnStatus, G1, 0, OPTreset_n<kOptWarnStatus>, nullptr,
        "cancellation of specification of closed warning number"
        "\001警告の終了コードへの反映の取り消し"),
    row("cmsg", CAP_SWITCH, kOptCompletion, G1, 0, OPTswitch, nullptr,
        "closed message display\001終了メッセージの表示", kNoDisplay),
    row("Xcmsg", CAP_SWITCH, kOptCompletion, G1, 0, OPTreset_n<kOptCompletion>, nullptr,
        "cancellation of closed message display\001終了メッセージ表示の取り消し"),
    row("cpu", CAP_STR, kOptCpu, G1, 0, CPUopt_cpu, " QC44010",
        "selection of target CPU\001ターゲットCPUの選択", "QC44010"),
    row("cif", CAP_STR, kOptCpuInfoFile, G1, 0, OPTstring, kFile,
        "specification of CPU information file\001CPU情報ファイルの指定"),
    row("kanji", CAP_KEY, kOptKanji, G1, 1, OPTkeyword, " {SJIS|EUC}",
        "selection of japanese code\001漢字コードの選択", "SJIS", nullptr, kKanji),
    row("XOVFW", CAP_SWITCH, 0, G1, 0, OPTreset_n<kOptOverflowWarn>, nullptr,
        "when expression result is out of range, assembler output the ERROR message."
        "\001式の結果が範囲外のときエラーメッセージを出力する",
        "output the ERROR message\001エラーを出力"),
    row("OVFW", CAP_SWITCH, kOptOverflowWarn, G1, 0, OPTswitch, nullptr,
        "when expression result is out of range, assembler output the WARNING message."
        "\001式の結果が範囲外のとき警告メッセージを出力する"),
    row("XBRA_OVFW", CAP_SWITCH, 0, G16, 0, OPTreset_n<kOptBranchOverflow>, nullptr,
        "-OVFW option is not applied to the address operand of branch instructions. "
        "\001-OVFWオプションを分岐命令のアドレスオペランドに適用しない",
        "-OVFW option is not applied\001適用しない"),
    row("BRA_OVFW", CAP_SWITCH, kOptBranchOverflow, G16, 0, OPTswitch, nullptr,
        "-OVFW option is applied to the address operand of branch instructions. "
        "\001-OVFWオプションを分岐命令のアドレスオペランドに適用する"),
    row("reglst_check", CAP_SWITCH, 0, G1, 0, OPTreset_n<kOptNoRegListCheck>, nullptr,
        "When duplication in the specification of the register list, assembler output the "
        "WARNING message.\001レジスタリストの指定が重複したとき警告メッセージを出力する"),
    row("Xreglst_check", CAP_SWITCH, kOptNoRegListCheck, G1, 0, OPTswitch, nullptr,
        "When duplication in the specification of the register list, assembler does not "
        "output the WARNING message.\001レジスタリストの指定が重複しても警告メッセージを出力しない"),
    row("@bra_opt_mode", CAP_NUM_OPT, kOptBranchMode, G16, 1, OPTnumber, " [0-1]",
        "Branch optimization mode specification \001分岐最適化モードの指定", "1", kBraMode),
    row("CO", CAP_SWITCH, 0, G1, 1, OPTset_n<kOptCommonObject>, nullptr,
        "Specification of output common object.\001共通オブジェクト出力の指定"),
    row("FLOAT", CAP_SWITCH, 0, G16, 0, CPUopt_float, nullptr, "floating pont type\001浮動小数点形式"),
    row("FIXED", CAP_NUM_OPT, 0, G16, 0, CPUopt_fixed, " [0-31]", "fixed pont type\001固定小数点形式",
        "16", kFixed),
    row("HSO", CAP_NUM_OPT, 0, G16, 0, CPUopt_hso, " [16|32]",
        "code output for hard simulator\001ハードシミュレータ用コード出力", kNoOutput, kHso),
    row("code_width", CAP_NUM, 0, G16, 0, CPUopt_code_width, " {16|32}",
        "code part bit width specification of hard simulator"
        "\001ハードシミュレータのコード部ビット幅の指定",
        "16", kWidth),
    row("data_width", CAP_NUM, 0, G16, 0, CPUopt_data_width, " {16|32}",
        "data part bit width specification of hard simulator"
        "\001ハードシミュレータのデータ部ビット幅の指定",
        "32", kWidth),
    row("code_file", CAP_STR, 0, G16, 0, CPUopt_code_file, nullptr,
        "code part file specification of hard simulator\001ハードシミュレータのコード部ファイルの指定"),
    row("data_file", CAP_STR, 0, G16, 0, CPUopt_data_file, nullptr,
        "data part file specification of hard simulator\001ハードシミュレータのデータ部ファイルの指定"),
    row("@tmp", CAP_SWITCH, kOptKeepTemp, G16, 0, OPTswitch, nullptr,
        "not delete tmp file\001一時ファイルを削除しない"),
    row("@tt", CAP_SWITCH, kOptTestTime, G16, 0, OPTswitch, nullptr, "set test time\001テスト時刻の設定"),
    row("@cline", CAP_SWITCH, kOptCLine, G16, 0, OPTswitch, nullptr,
        "C sorce line display\001Cソース行の表示", kNoDisplay),
    row("@Xcline", CAP_SWITCH, kOptNoCLine, G16, 0, OPTswitch, nullptr,
        "C sorce line display\001Cソース行の表示", kNoDisplay),
    row("dqerr", CAP_SWITCH, kOptQuoteNames, G16, 0, OPTswitch, nullptr,
        "bundle the file name with a double quotation\001ファイル名をダブルクォーテーションで囲む",
        "not bundle\001囲まない"),
    row("Xdqerr", CAP_SWITCH, kOptQuoteNames, G16, 0, OPTreset_n<kOptQuoteNames>, nullptr,
        "cancellation of bundle with a double quotation\001ダブルクォーテーションで囲むことの取り消し"),

    heading("SNAP options\001SNAPオプション", G8),
    snap("_OBJASM", 67),
    snap("_IN", 68),
    snap("_PP", 69),
    snap("_FE", 70, 0x300),
    snap("_MP", 71),
    snap("_BE", 72),
    snap("_OSY", 73),
    snap("_OBJ", 74),
    snap("_LST", 75),
    snap("_ED", 76),
    snap("_AM", 77),
    snap("_ER", 78),
    snap("_MM", 79),
    snap("_SYM", 80),
    snap("_HM", 81),
    snap("_CPU", 82, 0x200),

    {nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace kzasm
