# groff breaks lines only at blanks, and Japanese has none between words. This lets it break
# between any two Japanese characters except before closing punctuation, and joins a line that
# ends a Japanese sentence or clause to the next without the blank a line end would give. Control
# lines and the NAME line (which whatis reads) are left as they are.
/^(zorvik|[.'])/!{
s/([^ -~])([^、。，．）」』・ -~])/\1\\:\2/g
s/([^ -~])([^、。，．）」』・ -~])/\1\\:\2/g
s/([。、」）])$/\1\\c/
}
