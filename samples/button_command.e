-- A command class written by hand, with the faults the checker finds.
class BUTTON_COMMAND
inherit PALOVEX_COMMAND[MAIN_WINDOW]
creation make
feature
	execute is
		do
			parent.close  -- two spaces before this comment are one fault
			parent.show	-- a tab after the text is another
	        parent.hide
		end
end
