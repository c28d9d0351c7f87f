// A stand-in for the mixmaster program: notes its arguments and standard
// input in mixmaster.args and mixmaster.in in its current folder, then
// writes one packet per copy ("-c") to the file named by "-o", each a mail
// to the first hop of "-l".
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::ofstream note("mixmaster.args", std::ios::binary);
    for (const std::string &a : args)
        note << a << '\n';
    const std::string input(std::istreambuf_iterator<char>(std::cin), {});
    std::ofstream("mixmaster.in", std::ios::binary) << input;
    std::string chain, out;
    int copies = 1;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-l")
            chain = args[i + 1];
        else if (args[i] == "-o")
            out = args[i + 1];
        else if (args[i] == "-c")
            copies = std::stoi(args[i + 1]);
    }
    if (out.empty() || chain.empty())
        return 2;
    const std::string first = chain.substr(0, chain.find(','));
    std::ofstream packets(out, std::ios::binary);
    for (int c = 1; c <= copies; ++c)
        packets << "To: " << first << "@mix.test\n\n::\nRemailer-Type: Mixmaster test\n\n-----BEGIN REMAILER MESSAGE-----\n"
                << "packet " << c << " of " << copies << "\n-----END REMAILER MESSAGE-----\n\n";
    return 0;
}
