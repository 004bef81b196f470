-- The same command class, its layout put right.
class BUTTON_COMMAND
inherit PALOVEX_COMMAND[MAIN_WINDOW]
creation make
feature
	execute is
		do
			parent.close -- one space before a comment
			parent.show -- a space, not a tab, after the text
			parent.hide
		end
end
